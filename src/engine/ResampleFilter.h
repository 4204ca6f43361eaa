#pragma once
// The filter seam: how a source position becomes a colour, chosen once per straightening.
#include <optional>
#include <span>
#include <string_view>

#include "engine/FilterKernel.h"

namespace imgrectify {

enum class TResampleFilter {
    Exact,    // the pixel at the rounded position averaged with the one at the truncated position
    Linear,   // bilinear
    Cubic,    // bicubic (Keys, a = -0.5)
    Lanczos,  // Lanczos, 3 lobes
};

struct TFilterRow {
    TResampleFilter filter;
    // Its name on the command line and in settings.
    std::string_view name;
    // The kernel a smooth filter reconstructs with, anti-aliased where the result shrinks the
    // source; nullptr for Exact, which has its own certified path.
    const TFilterKernel* kernel;
};

std::span<const TFilterRow> ResampleFilters();
const TFilterRow& FilterRowOf(TResampleFilter filter);
std::optional<TResampleFilter> FilterNamed(std::string_view name);

}  // namespace imgrectify
