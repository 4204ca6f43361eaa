#include "cli/FormatChoices.h"

#include <vector>

#include "picture/FormatTable.h"

namespace imgrectify {
namespace {

std::string Joined(const std::vector<std::string>& words, const std::string& separator,
                   const std::string& lastSeparator) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += i + 1 == words.size() ? lastSeparator : separator;
        text += words[i];
    }
    return text;
}

}  // namespace

std::string FormatChoices(const std::string& separator, const std::string& lastSeparator) {
    std::vector<std::string> names;
    for (const TFormatRow* format : WrittenFormats()) names.push_back(format->saveExtension);
    return Joined(names, separator, lastSeparator);
}

std::string OpenedExtensions(const std::string& separator, const std::string& lastSeparator) {
    std::vector<std::string> extensions;
    for (const TFormatRow& format : FormatTable()) {
        if (format.graphicClass == TGraphicClass::TMetafile) continue;
        extensions.insert(extensions.end(), format.extensions.begin(), format.extensions.end());
    }
    return Joined(extensions, separator, lastSeparator);
}

}  // namespace imgrectify
