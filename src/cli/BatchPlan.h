#pragma once
// Where each input of a batch goes, and which inputs must not run side by side.
#include <optional>
#include <string>
#include <vector>

#include "picture/PictureFiles.h"

namespace imgrectify {

// The format an input keeps when the batch names none: its own when it is a format pictures
// are saved in (by extension, any letter case), BMP otherwise.
const TFormatRow& InputOwnFormat(const std::string& input);

// outDir/<input's base name>.<the format's save extension>: the base name is the file name
// without its last extension.
std::string BatchOutputName(const std::string& input, const std::string& outDir,
                            std::optional<const TFormatRow*> format);

// A lane number per job for RunInOrder. Jobs writing the same file share a lane, so the last
// one wins as in a serial run. When a job would write a file another job reads, every job gets
// the same lane: the batch then runs serially and reads what a serial run reads.
std::vector<size_t> BatchLanes(const std::vector<std::string>& inputs,
                               const std::vector<std::string>& outputs);

}  // namespace imgrectify
