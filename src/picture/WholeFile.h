#pragma once
// Reading a picture file into memory in one piece, so that every decoder works on bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace imgrectify {

// Largest file the program reads: far above any picture of the largest allowed size.
inline constexpr uint64_t kMaxPictureFileSize = uint64_t{4} << 30;

// The whole content of the regular file at path, opened read-only. Throws Error
// "Cannot open file "%s". %s" with path and the system's reason when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::string& path);

}  // namespace imgrectify
