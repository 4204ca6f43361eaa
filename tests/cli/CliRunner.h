#pragma once
// Runs a program of the build as a user's shell would, and collects what it printed.
#include <filesystem>
#include <string>
#include <vector>

namespace imgrectify::testing {

struct TRunResult {
    int exitCode = -1;  // the process's exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs program with args in folder workDir, stdin from /dev/null, stdout and stderr captured.
// With stderrOnTerminal, stderr is a pseudo-terminal, as in an interactive shell.
TRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& workDir, bool stderrOnTerminal = false);

// The command-line tool under test, run in workDir.
TRunResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                  bool stderrOnTerminal = false);

// A fresh empty folder, removed with everything in it at the end of the test.
class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The whole file as bytes; an empty vector when it does not exist.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// Names of the entries of a folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

}  // namespace imgrectify::testing
