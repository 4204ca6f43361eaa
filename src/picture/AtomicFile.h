#pragma once
// Replacing a file so that it is either the old file or the complete new one, never a mix.
#include <cstdint>
#include <span>
#include <string>

namespace imgrectify {

// Writes bytes under fileName: into a new file in the same folder, flushed to the disk and then
// renamed over the old one. A name that is a symbolic link keeps being the link: the file it
// points to is the one replaced. A replaced file keeps its permission bits. On failure the old
// file is untouched, nothing new stays behind, and Error "Cannot create file "%s". %s" carries
// fileName and the system's reason.
void ReplaceFileAtomically(const std::string& fileName, std::span<const uint8_t> bytes);

}  // namespace imgrectify
