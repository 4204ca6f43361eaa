#pragma once
// Replacing a file so that it is either the old file or the complete new one, never a mix.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// A file as the system knows it: device and inode.
struct TFileId {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const TFileId&) const = default;
};

// What a name to be written was when its job was planned, before the long work of the job: a
// link planted under the name meanwhile (or a link turned to another file) could otherwise make
// the write replace any file, an input among them.
struct TPlannedTarget {
    std::string fileName;
    bool link = false;               // the name was a symbolic link
    std::optional<TFileId> file;     // the file its chain of links ended in, when there was one
    std::vector<TFileId> untouchable;  // files the write must never replace: the job's inputs
};

// The plan for writing fileName, with the existing files of inputs as untouchable.
TPlannedTarget PlanTarget(const std::string& fileName, const std::vector<std::string>& inputs = {});

// ReplaceFileAtomically, refusing (with its Error) right before it writes, and again right
// before the new file takes the name, when the name has become a link it was not, a link now
// leads to another file than planned, or the file to be replaced is untouchable.
void ReplaceFileAtomically(const TPlannedTarget& plan, std::span<const uint8_t> bytes);

// Called on the saving thread while a save writes, with the bytes written so far and in all,
// after each part but the last: lets a test stop a save in the middle of its writing. Set it
// before any save starts; none by default.
using TSaveProgressHook = void (*)(uint64_t written, uint64_t total);
void SetSaveProgressHook(TSaveProgressHook hook);

}  // namespace imgrectify
