#include "ork/VersionInfo.h"

#include "ork/ByteOrder.h"
#include "ork/Format.h"

namespace imgrectify {

namespace {

constexpr char16_t kRootKey[] = u"VS_VERSION_INFO";
constexpr size_t kHeaderSize = 6;  // wLength, wValueLength, wType

constexpr size_t AlignTo4(size_t offset) { return (offset + 3) & ~size_t{3}; }

bool RootKeyMatches(std::span<const uint8_t> block) {
    const size_t keyChars = std::size(kRootKey);  // with its terminating zero
    if (block.size() < kHeaderSize + 2 * keyChars) return false;
    for (size_t i = 0; i < keyChars; ++i) {
        if (LoadU16(block.data() + kHeaderSize + 2 * i) != kRootKey[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<TFixedFileVersion> QueryFixedFileVersion(std::span<const uint8_t> block) {
    if (block.size() < kHeaderSize) return std::nullopt;
    const size_t length = LoadU16(block.data());
    const size_t valueLength = LoadU16(block.data() + 2);
    if (length > block.size()) return std::nullopt;
    block = block.first(length);
    if (!RootKeyMatches(block)) return std::nullopt;
    const size_t valueOffset = AlignTo4(kHeaderSize + 2 * std::size(kRootKey));
    if (valueLength < kFixedFileInfoSize || valueOffset + kFixedFileInfoSize > block.size()) {
        return std::nullopt;
    }
    const uint8_t* info = block.data() + valueOffset;
    if (LoadU32(info) != kFixedFileInfoSignature) return std::nullopt;
    return TFixedFileVersion{LoadU32(info + 8), LoadU32(info + 12)};
}

std::string FormatFileVersion(const TFixedFileVersion& version) {
    return FormatText("%u.%u.%u.%u", version.fileVersionMS >> 16, version.fileVersionMS & 0xFFFF,
                      version.fileVersionLS >> 16, version.fileVersionLS & 0xFFFF);
}

}  // namespace imgrectify
