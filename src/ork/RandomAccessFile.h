#pragma once
// Reading byte ranges of a file that may be hostile: every read is bounds-checked and a short
// read is a failure, never a partial result.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>


namespace imgrectify {

class TRandomAccessFile {
public:
    // Opens path for reading; Ok() is false when that fails.
    explicit TRandomAccessFile(const std::string& path);

    bool Ok() const { return ok_; }
    uint64_t Size() const { return size_; }
    // Exactly count bytes from offset, or nothing when the range leaves the file.
    std::optional<std::vector<uint8_t>> ReadAt(uint64_t offset, uint64_t count);

private:
    std::ifstream stream_;
    uint64_t size_ = 0;
    bool ok_ = false;
};

}  // namespace imgrectify
