#pragma once
// The utility library's file unit.
#include <string>

namespace imgrectify {

// The file version of the executable at path, from the fixed file information of its
// version-information block (ELF: section kVersionSectionName; Windows PE: version resource),
// as "major.minor.release.build". Empty text when path is missing or a directory, or the file
// holds no complete block; never raises for such files.
std::string GetFileVersionString(const std::string& path);

}  // namespace imgrectify
