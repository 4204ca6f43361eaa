#pragma once
// The smooth filters: each result pixel's centre mapped through the homography and the source
// filtered there, with a footprint that follows the local scale and direction of the mapping.
#include "engine/FilterKernel.h"
#include "engine/Homography.h"

namespace imgrectify {

class TBitmap;

// Fills every pixel of output (pf24bit, already sized) from source through toSource with kernel,
// on RowThreadCount(threadCount, ...) threads. Where the mapping enlarges or keeps the scale the
// kernel is used as it is (separably, along the source's axes); where it shrinks, the kernel is
// stretched along the principal axes of the mapping's Jacobian by its singular values above 1
// (an elliptical footprint in the manner of Heckbert's EWA), so that fine detail averages out
// instead of aliasing. Weights are normalised to sum 1. Outside the source reads as white, also
// to the taps of a footprint that crosses the border; where the mapping has no finite image
// (beyond the outline's horizon) the result is white. Source pixels are read in every format
// through their real colours.
void ResampleSmooth(const TBitmap& source, const THomography& toSource, const TFilterKernel& kernel,
                    TBitmap& output, int threadCount);

}  // namespace imgrectify
