#include "cli/BatchPlan.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "picture/FormatRegistry.h"

namespace imgrectify {

namespace {

// One spelling per file, so that "out/a.png" and "./out/../out/a.png" meet. Links are followed
// as far as the path exists.
std::string FileIdentity(const std::string& name) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(name, error);
    if (!error) return canonical.string();
    return std::filesystem::absolute(name, error).lexically_normal().string();
}

}  // namespace

const TFormatRow& InputOwnFormat(const std::string& input) {
    const TFormatRow* own = WrittenFormatOfExtension(FileExtension(input));
    return own != nullptr ? *own : FallbackSaveFormat();
}

std::string BatchOutputName(const std::string& input, const std::string& outDir,
                            std::optional<const TFormatRow*> format) {
    const std::string stem = std::filesystem::path(input).stem().string();
    const TFormatRow& chosen = format ? **format : InputOwnFormat(input);
    return (std::filesystem::path(outDir) / (stem + "." + chosen.saveExtension)).string();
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
