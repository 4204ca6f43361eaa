#pragma once
// Replacing a file so that it is either the old file or the complete new one, never a mix.
#include <cstdint>
#include <span>
#include <string>

namespace imgrectify {

// Throws the Error ReplaceFileAtomically gives for a name whose last component is empty ("",
// "folder/"), before anything completes such a name with an extension.
void CheckSaveName(const std::string& fileName);

// Writes bytes under fileName: into a new file in the same folder, flushed to the disk and then
// renamed over the old one. A name that is a symbolic link keeps being the link: the file it
// points to is the one replaced. A replaced file keeps its permission bits. What a direct write
// could not replace is refused: a folder, a device, a FIFO or a socket, and a file the saver
// may not write (checked with the effective ids). On failure the old
// file is untouched, nothing new stays behind, and Error "Cannot create file "%s". %s" carries
// fileName and the system's reason.
void ReplaceFileAtomically(const std::string& fileName, std::span<const uint8_t> bytes);

// Called on the saving thread while a save writes, with the bytes written so far and in all,
// after each part but the last: lets a test stop a save in the middle of its writing. Set it
// before any save starts; none by default.
using TSaveProgressHook = void (*)(uint64_t written, uint64_t total);
void SetSaveProgressHook(TSaveProgressHook hook);

}  // namespace imgrectify
