#include "engine/ResampleFilter.h"

#include <array>

namespace imgrectify {

namespace {

constexpr std::array<TFilterRow, 4> kFilters{{
    {TResampleFilter::Exact, "exact", nullptr},
    {TResampleFilter::Linear, "linear", &kLinearKernel},
    {TResampleFilter::Cubic, "cubic", &kCubicKernel},
    {TResampleFilter::Lanczos, "lanczos", &kLanczosKernel},
}};

}  // namespace

std::span<const TFilterRow> ResampleFilters() { return kFilters; }

const TFilterRow& FilterRowOf(TResampleFilter filter) {
    for (const TFilterRow& row : kFilters)
        if (row.filter == filter) return row;
    return kFilters[0];
}

std::optional<TResampleFilter> FilterNamed(std::string_view name) {
    for (const TFilterRow& row : kFilters)
        if (row.name == name) return row.filter;
    return std::nullopt;
}

}  // namespace imgrectify
