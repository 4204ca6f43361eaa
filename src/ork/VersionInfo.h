#pragma once
// The standard version-information block (VS_VERSIONINFO): a tree of nodes, each a 16-bit
// length, a 16-bit value length, a 16-bit type and a UTF-16 key, with the value and the children
// aligned to 4 bytes. The root's key is "VS_VERSION_INFO" and its value the fixed file
// information (VS_FIXEDFILEINFO). All fields are little-endian.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace imgrectify {

// Name of the ELF section in which an executable of ours carries its block.
inline constexpr char kVersionSectionName[] = ".vs_version_info";

inline constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
inline constexpr size_t kFixedFileInfoSize = 52;
// A block's length is a 16-bit field, so no block is longer than this.
inline constexpr size_t kMaxVersionBlockSize = 0xFFFF;

// The file version words of the fixed file information: major.minor in fileVersionMS,
// release.build in fileVersionLS, each number in 16 bits.
struct TFixedFileVersion {
    uint32_t fileVersionMS = 0;
    uint32_t fileVersionLS = 0;
};

// The root's fixed file information, or nothing when the block is too short, is not rooted at
// "VS_VERSION_INFO", or its value is shorter than one VS_FIXEDFILEINFO or lacks the signature.
std::optional<TFixedFileVersion> QueryFixedFileVersion(std::span<const uint8_t> block);

// "major.minor.release.build" in decimal without leading zeros.
std::string FormatFileVersion(const TFixedFileVersion& version);

}  // namespace imgrectify
