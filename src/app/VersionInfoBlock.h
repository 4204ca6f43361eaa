#pragma once
// Builds a version-information block (VS_VERSIONINFO) at compile time: the fixed file
// information with file and product version, a string table (Chinese, Unicode) with the version
// texts and the product name, and the translation list. The layout is the one GetFileVersionString
// reads: every node is length, value length, type, UTF-16 key, then value and children each
// aligned to 4 bytes; lengths exclude the padding after a node.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace imgrectify {

// Room for the whole block; the bytes after the block's own length stay zero.
inline constexpr size_t kVersionBlockCapacity = 1024;
using TVersionBlock = std::array<uint8_t, kVersionBlockCapacity>;

struct TVersionNumbers {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t release = 0;
    uint16_t build = 0;
};

namespace version_block {

class TWriter {
public:
    constexpr void Put16(uint32_t value) {
        Put8(value & 0xFF);
        Put8((value >> 8) & 0xFF);
    }
    constexpr void Put32(uint32_t value) {
        Put16(value & 0xFFFF);
        Put16(value >> 16);
    }
    constexpr void Text(std::u16string_view text) {
        for (char16_t c : text) Put16(c);
        Put16(0);
    }
    constexpr void Align() {
        while (size_ % 4 != 0) Put8(0);
    }
    // Starts a node; End(start) fills in its length once its value and children are written.
    constexpr size_t Begin(std::u16string_view key, uint16_t valueLength, bool isText) {
        Align();
        const size_t start = size_;
        Put16(0);
        Put16(valueLength);
        Put16(isText ? 1 : 0);
        Text(key);
        Align();
        return start;
    }
    constexpr void End(size_t start) {
        const size_t length = size_ - start;
        bytes_[start] = static_cast<uint8_t>(length & 0xFF);
        bytes_[start + 1] = static_cast<uint8_t>(length >> 8);
    }
    constexpr void String(std::u16string_view key, std::u16string_view value) {
        const size_t start = Begin(key, static_cast<uint16_t>(value.size() + 1), true);
        Text(value);
        End(start);
    }
    constexpr const TVersionBlock& Bytes() const { return bytes_; }

private:
    constexpr void Put8(uint32_t value) {
        if (size_ >= bytes_.size()) throw "version block larger than kVersionBlockCapacity";
        bytes_[size_++] = static_cast<uint8_t>(value);
    }

    TVersionBlock bytes_{};
    size_t size_ = 0;
};

constexpr uint32_t High(const TVersionNumbers& v) { return (uint32_t{v.major} << 16) | v.minor; }
constexpr uint32_t Low(const TVersionNumbers& v) { return (uint32_t{v.release} << 16) | v.build; }

}  // namespace version_block

// versionText is the version as text ("2.0.0.0"); file and product version are both `version`.
constexpr TVersionBlock MakeVersionInfoBlock(const TVersionNumbers& version,
                                             std::u16string_view versionText,
                                             std::u16string_view productName) {
    constexpr uint32_t kSignature = 0xFEEF04BD;
    constexpr uint32_t kStructVersion = 0x00010000;
    constexpr uint32_t kFlagsMask = 0x3F;
    constexpr uint32_t kApplication = 1;  // VFT_APP
    constexpr uint16_t kFixedInfoSize = 52;
    constexpr uint16_t kLanguage = 0x0804;  // Chinese (PRC)
    constexpr uint16_t kCodePage = 0x04B0;  // Unicode

    version_block::TWriter w;
    const size_t root = w.Begin(u"VS_VERSION_INFO", kFixedInfoSize, false);
    for (uint32_t field : {kSignature, kStructVersion, version_block::High(version),
                           version_block::Low(version), version_block::High(version),
                           version_block::Low(version), kFlagsMask, 0u, 0u, kApplication, 0u, 0u, 0u}) {
        w.Put32(field);
    }
    const size_t stringInfo = w.Begin(u"StringFileInfo", 0, true);
    const size_t table = w.Begin(u"080404B0", 0, true);
    w.String(u"FileDescription", productName);
    w.String(u"FileVersion", versionText);
    w.String(u"InternalName", productName);
    w.String(u"OriginalFilename", productName);
    w.String(u"ProductName", productName);
    w.String(u"ProductVersion", versionText);
    w.End(table);
    w.End(stringInfo);
    const size_t varInfo = w.Begin(u"VarFileInfo", 0, true);
    const size_t translation = w.Begin(u"Translation", 4, false);
    w.Put16(kLanguage);
    w.Put16(kCodePage);
    w.End(translation);
    w.End(varInfo);
    w.End(root);
    return w.Bytes();
}

}  // namespace imgrectify
