#include <algorithm>
#include <cstring>
#include <string_view>

#include "ork/ByteOrder.h"
#include "ork/ExecutableVersionBlock.h"
#include "ork/VersionInfo.h"

namespace imgrectify {

namespace {

constexpr uint8_t kElfClass32 = 1;
constexpr uint8_t kElfClass64 = 2;
constexpr uint8_t kElfLittleEndian = 1;
constexpr uint32_t kSectionNoBits = 8;  // SHT_NOBITS: occupies no bytes of the file
constexpr uint16_t kMaxEntrySize = 256;   // real entries are 40 or 64 bytes

// The fields of the ELF header and section headers we need, for both classes.
struct TElfLayout {
    bool is64 = false;
    uint64_t sectionTableOffset = 0;
    uint16_t sectionEntrySize = 0;
    uint16_t sectionCount = 0;
    uint16_t namesSectionIndex = 0;
    size_t MinEntrySize() const { return is64 ? 64 : 40; }
};

struct TSection {
    uint32_t nameOffset = 0;
    uint32_t type = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
};

std::optional<TElfLayout> ReadLayout(TRandomAccessFile& file) {
    const auto header = file.ReadAt(0, 52);  // the 32-bit header's size; the 64-bit one is longer
    if (!header || std::memcmp(header->data(), "\x7F" "ELF", 4) != 0) return std::nullopt;
    const uint8_t* h = header->data();
    if (h[5] != kElfLittleEndian) return std::nullopt;
    TElfLayout layout;
    if (h[4] == kElfClass32) {
        layout.sectionTableOffset = LoadU32(h + 32);
        layout.sectionEntrySize = LoadU16(h + 46);
        layout.sectionCount = LoadU16(h + 48);
        layout.namesSectionIndex = LoadU16(h + 50);
    } else if (h[4] == kElfClass64) {
        const auto header64 = file.ReadAt(0, 64);
        if (!header64) return std::nullopt;
        const uint8_t* h64 = header64->data();
        layout.is64 = true;
        layout.sectionTableOffset = LoadU64(h64 + 40);
        layout.sectionEntrySize = LoadU16(h64 + 58);
        layout.sectionCount = LoadU16(h64 + 60);
        layout.namesSectionIndex = LoadU16(h64 + 62);
    } else {
        return std::nullopt;
    }
    if (layout.sectionEntrySize < layout.MinEntrySize() || layout.sectionEntrySize > kMaxEntrySize ||
        layout.namesSectionIndex >= layout.sectionCount) {
        return std::nullopt;
    }
    return layout;
}

TSection DecodeSection(const TElfLayout& layout, const uint8_t* entry) {
    TSection section;
    section.nameOffset = LoadU32(entry);
    section.type = LoadU32(entry + 4);
    section.offset = layout.is64 ? LoadU64(entry + 24) : LoadU32(entry + 16);
    section.size = layout.is64 ? LoadU64(entry + 32) : LoadU32(entry + 20);
    return section;
}

bool NameIs(TRandomAccessFile& file, const TSection& names, uint32_t nameOffset, std::string_view wanted) {
    const uint64_t needed = wanted.size() + 1;  // with the terminating zero
    if (nameOffset >= names.size || names.size - nameOffset < needed) return false;
    const auto bytes = file.ReadAt(names.offset + nameOffset, needed);
    return bytes && std::memcmp(bytes->data(), wanted.data(), wanted.size()) == 0 &&
           bytes->back() == 0;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadElfVersionSection(TRandomAccessFile& file) {
    const auto layout = ReadLayout(file);
    if (!layout) return std::nullopt;
    const auto table = file.ReadAt(layout->sectionTableOffset,
                                   uint64_t{layout->sectionEntrySize} * layout->sectionCount);
    if (!table) return std::nullopt;
    auto sectionAt = [&](size_t index) {
        return DecodeSection(*layout, table->data() + index * layout->sectionEntrySize);
    };
    const TSection names = sectionAt(layout->namesSectionIndex);
    for (size_t i = 1; i < layout->sectionCount; ++i) {
        const TSection section = sectionAt(i);
        if (section.type == kSectionNoBits) continue;
        if (!NameIs(file, names, section.nameOffset, kVersionSectionName)) continue;
        return file.ReadAt(section.offset, std::min<uint64_t>(section.size, kMaxVersionBlockSize));
    }
    return std::nullopt;
}

}  // namespace imgrectify
