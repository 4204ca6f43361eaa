#include "ork/orkFile.h"

#include <filesystem>

#include "ork/ExecutableVersionBlock.h"
#include "ork/VersionInfo.h"

namespace imgrectify {

std::string GetFileVersionString(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {};
    TRandomAccessFile file(path);
    if (!file.Ok()) return {};
    auto block = ReadElfVersionSection(file);
    if (!block) block = ReadPeVersionResource(file);
    if (!block) return {};
    const auto version = QueryFixedFileVersion(*block);
    return version ? FormatFileVersion(*version) : std::string();
}

}  // namespace imgrectify
