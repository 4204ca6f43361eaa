#include "cli/BatchPlan.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "picture/FormatRegistry.h"

namespace imgrectify {

namespace {

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

const char* FormatExtension(TSaveFormat format) {
    switch (format) {
        case TSaveFormat::Jpeg: return ".jpg";
        case TSaveFormat::Png: return ".png";
        case TSaveFormat::Bmp: return ".bmp";
    }
    return ".bmp";
}

// One spelling per file, so that "out/a.png" and "./out/../out/a.png" meet. Links are followed
// as far as the path exists.
std::string FileIdentity(const std::string& name) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(name, error);
    if (!error) return canonical.string();
    return std::filesystem::absolute(name, error).lexically_normal().string();
}

}  // namespace

TSaveFormat InputOwnFormat(const std::string& input) {
    const std::string extension = LowerCase(FileExtension(input));
    if (extension == "jpg" || extension == "jpeg") return TSaveFormat::Jpeg;
    if (extension == "png") return TSaveFormat::Png;
    return TSaveFormat::Bmp;
}

std::string BatchOutputName(const std::string& input, const std::string& outDir,
                            std::optional<TSaveFormat> format) {
    const std::string stem = std::filesystem::path(input).stem().string();
    const TSaveFormat chosen = format.value_or(InputOwnFormat(input));
    return (std::filesystem::path(outDir) / (stem + FormatExtension(chosen))).string();
}

std::vector<size_t> BatchLanes(const std::vector<std::string>& inputs,
                               const std::vector<std::string>& outputs) {
    std::map<std::string, std::vector<size_t>> readersOf;
    for (size_t i = 0; i < inputs.size(); ++i) readersOf[FileIdentity(inputs[i])].push_back(i);
    std::map<std::string, size_t> laneOfOutput;
    std::vector<size_t> lanes;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const std::string id = FileIdentity(outputs[i]);
        const auto readers = readersOf.find(id);
        // A job may replace its own input, having read it before it writes; another job's
        // input must keep the content a serial run would give it.
        if (readers != readersOf.end() &&
            std::ranges::any_of(readers->second, [&](size_t reader) { return reader != i; })) {
            return std::vector<size_t>(outputs.size(), 0);
        }
        lanes.push_back(laneOfOutput.try_emplace(id, laneOfOutput.size()).first->second);
    }
    return lanes;
}

}  // namespace imgrectify
