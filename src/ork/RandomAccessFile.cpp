#include "ork/RandomAccessFile.h"

#include <limits>

namespace imgrectify {

TRandomAccessFile::TRandomAccessFile(const std::string& path) : stream_(path, std::ios::binary) {
    if (!stream_) return;
    stream_.seekg(0, std::ios::end);
    const std::streamoff end = stream_.tellg();
    if (!stream_ || end < 0) return;
    size_ = static_cast<uint64_t>(end);
    ok_ = true;
}

std::optional<std::vector<uint8_t>> TRandomAccessFile::ReadAt(uint64_t offset, uint64_t count) {
    if (!ok_ || offset > size_ || count > size_ - offset) return std::nullopt;
    if (offset > static_cast<uint64_t>(std::numeric_limits<std::streamoff>::max())) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    stream_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    if (static_cast<uint64_t>(stream_.gcount()) != count) return std::nullopt;
    return bytes;
}

}  // namespace imgrectify
