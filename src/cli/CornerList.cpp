#include "cli/CornerList.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cli/UsageError.h"
#include "ork/Format.h"

namespace imgrectify {

namespace {

constexpr size_t kCornerValueCount = 8;
constexpr double kLargestCoordinate = 1e9;

std::vector<std::string_view> SplitAtCommas(std::string_view text) {
    std::vector<std::string_view> items;
    for (;;) {
        const size_t comma = text.find(',');
        items.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return items;
        text.remove_prefix(comma + 1);
    }
}

[[noreturn]] void BadValue(std::string_view item, const char* rule) {
    throw EUsageError(FormatText("bad corner value \"%.*s\": %s", static_cast<int>(item.size()), item.data(), rule));
}

double ParseCoordinate(std::string_view item, bool integersOnly) {
    std::string_view digits = item;
    // from_chars takes no plus sign, but "+5" is a plain way to write 5.
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    if (integersOnly) {
        int32_t value = 0;
        const auto [end, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || end != last || digits.empty())
            BadValue(item, "each must be an integer (--resample exact)");
        return value;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (ec != std::errc() || end != last || digits.empty() || !(std::abs(value) <= kLargestCoordinate))
        BadValue(item, "each must be a number from -1e9 to 1e9");
    return value;
}

}  // namespace

std::array<TPointF, 4> ParseCorners(const std::string& text, bool integersOnly) {
    const std::vector<std::string_view> items = SplitAtCommas(text);
    if (items.size() != kCornerValueCount) {
        throw EUsageError(FormatText(
            "--corners needs eight numbers X1,Y1,X2,Y2,X3,Y3,X4,Y4, not \"%s\" (%zu values)",
            text.c_str(), items.size()));
    }
    std::array<TPointF, 4> corners;
    for (size_t k = 0; k < corners.size(); ++k)
        corners[k] = {ParseCoordinate(items[2 * k], integersOnly), ParseCoordinate(items[2 * k + 1], integersOnly)};
    return corners;
}

}  // namespace imgrectify
