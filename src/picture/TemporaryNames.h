#pragma once
// Names of temporary files that an interrupted program removes on its way out: while a save
// writes a named temporary file (where the file system cannot make an unnamed one), Ctrl+C
// (SIGINT) or SIGTERM first removes that file, then ends the program as the signal would have.
// A program that handles or ignores those signals itself keeps its own handling.
#include <string>

namespace imgrectify {

// Holds one temporary name for removal on SIGINT and SIGTERM from Hold until Release. Holding
// fails quietly (the name is then only removed by its owner) when the name is too long or too
// many are held at once.
class THeldTemporaryName {
public:
    explicit THeldTemporaryName(const std::string& path);
    THeldTemporaryName(const THeldTemporaryName&) = delete;
    THeldTemporaryName& operator=(const THeldTemporaryName&) = delete;
    ~THeldTemporaryName();

private:
    int slot_ = -1;
};

}  // namespace imgrectify
