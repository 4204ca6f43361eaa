#include <algorithm>
#include <cstring>

#include "ork/ByteOrder.h"
#include "ork/ExecutableVersionBlock.h"
#include "ork/VersionInfo.h"

namespace imgrectify {

namespace {

constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint32_t kResourceDirectoryIndex = 2;  // IMAGE_DIRECTORY_ENTRY_RESOURCE
constexpr uint32_t kVersionResourceType = 16;    // RT_VERSION
constexpr uint32_t kVersionResourceId = 1;       // VS_VERSION_INFO
constexpr uint32_t kSubdirectoryFlag = 0x80000000;
constexpr uint32_t kNamedEntryFlag = 0x80000000;
constexpr size_t kSectionHeaderSize = 40;
constexpr uint16_t kMaxSections = 96;

struct TPeSection {
    uint32_t virtualAddress = 0;
    uint32_t virtualSize = 0;
    uint32_t rawSize = 0;
    uint32_t rawOffset = 0;
};

// The resource tree's address and the section table that maps addresses to file offsets.
struct TPeImage {
    uint32_t resourceRva = 0;
    std::vector<TPeSection> sections;

    // File offset of count bytes at rva, when they all lie in one section's file data.
    std::optional<uint64_t> FileOffset(uint32_t rva, uint64_t count) const {
        for (const TPeSection& s : sections) {
            const uint64_t span = std::max(s.virtualSize, s.rawSize);
            if (rva < s.virtualAddress || rva - s.virtualAddress >= span) continue;
            const uint64_t within = rva - s.virtualAddress;
            if (within + count > s.rawSize) return std::nullopt;
            return uint64_t{s.rawOffset} + within;
        }
        return std::nullopt;
    }
};

std::optional<TPeImage> ReadImage(TRandomAccessFile& file) {
    const auto dos = file.ReadAt(0, 64);
    if (!dos || std::memcmp(dos->data(), "MZ", 2) != 0) return std::nullopt;
    const uint64_t peOffset = LoadU32(dos->data() + 0x3C);
    const auto coff = file.ReadAt(peOffset, 24);
    if (!coff || std::memcmp(coff->data(), "PE\0\0", 4) != 0) return std::nullopt;
    const uint16_t sectionCount = LoadU16(coff->data() + 6);
    const uint16_t optionalSize = LoadU16(coff->data() + 20);
    if (sectionCount > kMaxSections) return std::nullopt;
    const auto optional = file.ReadAt(peOffset + 24, optionalSize);
    if (!optional || optionalSize < 2) return std::nullopt;
    const uint8_t* o = optional->data();
    size_t directoryCountAt = 0;
    switch (LoadU16(o)) {
        case kPe32Magic: directoryCountAt = 92; break;
        case kPe32PlusMagic: directoryCountAt = 108; break;
        default: return std::nullopt;
    }
    const size_t directoriesAt = directoryCountAt + 4;
    const size_t resourceAt = directoriesAt + 8 * kResourceDirectoryIndex;
    if (optionalSize < resourceAt + 8 || LoadU32(o + directoryCountAt) <= kResourceDirectoryIndex) {
        return std::nullopt;
    }
    TPeImage image;
    image.resourceRva = LoadU32(o + resourceAt);
    if (image.resourceRva == 0) return std::nullopt;
    const auto table = file.ReadAt(peOffset + 24 + optionalSize, kSectionHeaderSize * sectionCount);
    if (!table) return std::nullopt;
    for (size_t i = 0; i < sectionCount; ++i) {
        const uint8_t* s = table->data() + i * kSectionHeaderSize;
        image.sections.push_back({LoadU32(s + 12), LoadU32(s + 8), LoadU32(s + 16), LoadU32(s + 20)});
    }
    return image;
}

// One level of the resource tree: the offset (from the tree's start) that the chosen entry
// points to, with its subdirectory flag. Chooses the entry with the wanted numeric id, or the
// first entry when any will do.
std::optional<uint32_t> ChooseEntry(TRandomAccessFile& file, const TPeImage& image, uint32_t directory,
                                    std::optional<uint32_t> wantedId, bool required) {
    const auto at = image.FileOffset(image.resourceRva + directory, 16);
    if (!at) return std::nullopt;
    const auto header = file.ReadAt(*at, 16);
    if (!header) return std::nullopt;
    const size_t count = size_t{LoadU16(header->data() + 12)} + LoadU16(header->data() + 14);
    const auto entries = file.ReadAt(*at + 16, 8 * count);
    if (!entries) return std::nullopt;
    std::optional<uint32_t> first;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t name = LoadU32(entries->data() + 8 * i);
        const uint32_t target = LoadU32(entries->data() + 8 * i + 4);
        if (!first) first = target;
        if (wantedId && (name & kNamedEntryFlag) == 0 && name == *wantedId) return target;
    }
    if (required) return std::nullopt;
    return first;
}

std::optional<uint32_t> Subdirectory(std::optional<uint32_t> target) {
    if (!target || (*target & kSubdirectoryFlag) == 0) return std::nullopt;
    return *target & ~kSubdirectoryFlag;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadPeVersionResource(TRandomAccessFile& file) {
    const auto image = ReadImage(file);
    if (!image) return std::nullopt;
    const auto types = Subdirectory(ChooseEntry(file, *image, 0, kVersionResourceType, true));
    if (!types) return std::nullopt;
    const auto languages = Subdirectory(ChooseEntry(file, *image, *types, kVersionResourceId, false));
    if (!languages) return std::nullopt;
    const auto leaf = ChooseEntry(file, *image, *languages, std::nullopt, false);
    if (!leaf || (*leaf & kSubdirectoryFlag) != 0) return std::nullopt;
    const auto dataEntryAt = image->FileOffset(image->resourceRva + *leaf, 16);
    if (!dataEntryAt) return std::nullopt;
    const auto dataEntry = file.ReadAt(*dataEntryAt, 16);
    if (!dataEntry) return std::nullopt;
    const uint32_t dataRva = LoadU32(dataEntry->data());
    const uint64_t size = std::min<uint64_t>(LoadU32(dataEntry->data() + 4), kMaxVersionBlockSize);
    const auto dataAt = image->FileOffset(dataRva, size);
    if (!dataAt) return std::nullopt;
    return file.ReadAt(*dataAt, size);
}

}  // namespace imgrectify
