#pragma once
// Reading byte ranges of a file that may be hostile: every read is bounds-checked and a short
// read is a failure, never a partial result.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace imgrectify {

class TFileBytes {
public:
    // Opens path for reading; Ok() is false when that fails.
    explicit TFileBytes(const std::string& path);

    bool Ok() const { return ok_; }
    uint64_t Size() const { return size_; }
    // Exactly count bytes from offset, or nothing when the range leaves the file.
    std::optional<std::vector<uint8_t>> ReadAt(uint64_t offset, uint64_t count);

private:
    std::ifstream stream_;
    uint64_t size_ = 0;
    bool ok_ = false;
};

// Little-endian fields of a byte buffer; the caller has checked the range.
inline uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t LoadU64(const uint8_t* p) {
    return static_cast<uint64_t>(LoadU32(p)) | (static_cast<uint64_t>(LoadU32(p + 4)) << 32);
}

}  // namespace imgrectify
