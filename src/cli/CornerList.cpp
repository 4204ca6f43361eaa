#include "cli/CornerList.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cli/UsageError.h"
#include "ork/Format.h"

namespace imgrectify {

namespace {

constexpr size_t kCornerValueCount = 8;

std::vector<std::string_view> SplitAtCommas(std::string_view text) {
    std::vector<std::string_view> items;
    for (;;) {
        const size_t comma = text.find(',');
        items.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return items;
        text.remove_prefix(comma + 1);
    }
}

int32_t ParseCoordinate(std::string_view item) {
    std::string_view digits = item;
    // from_chars takes no plus sign, but "+5" is a plain way to write 5.
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
        throw EUsageError(FormatText("bad corner value \"%.*s\": each must be an integer",
                                     static_cast<int>(item.size()), item.data()));
    }
    return value;
}

}  // namespace

std::array<TPoint, 4> ParseCorners(const std::string& text) {
    const std::vector<std::string_view> items = SplitAtCommas(text);
    if (items.size() != kCornerValueCount) {
        throw EUsageError(FormatText(
            "--corners needs eight integers X1,Y1,X2,Y2,X3,Y3,X4,Y4, not \"%s\" (%zu values)",
            text.c_str(), items.size()));
    }
    std::array<TPoint, 4> corners;
    for (size_t k = 0; k < corners.size(); ++k) {
        corners[k] = {ParseCoordinate(items[2 * k]), ParseCoordinate(items[2 * k + 1])};
    }
    return corners;
}

}  // namespace imgrectify
