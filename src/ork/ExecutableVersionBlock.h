#pragma once
// Where an executable keeps its version-information block: an ELF file in the section named
// kVersionSectionName, a Windows PE file in its version resource (RT_VERSION in the resource
// tree). Each reader gives the block's bytes (at most kMaxVersionBlockSize), or nothing when the
// file is not of its kind or holds no block.
#include <cstdint>
#include <optional>
#include <vector>

#include "ork/RandomAccessFile.h"

namespace imgrectify {

std::optional<std::vector<uint8_t>> ReadElfVersionSection(TRandomAccessFile& file);
std::optional<std::vector<uint8_t>> ReadPeVersionResource(TRandomAccessFile& file);

}  // namespace imgrectify
