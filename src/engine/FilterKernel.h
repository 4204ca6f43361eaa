#pragma once
// The reconstruction kernels of the smooth filters: a weight for every distance from the sampled
// position, in source pixels at the source's own scale (ResampleSmooth stretches them where the
// result shrinks the source). Each kernel is one file; ResampleFilter.cpp lists them.
namespace imgrectify {

struct TFilterKernel {
    // Weights vanish from this distance on.
    double radius = 1;
    // The weight at distance x, 0 <= x < radius; weight(0) is 1.
    double (*weight)(double x) = nullptr;
};

extern const TFilterKernel kLinearKernel;   // triangle, radius 1
extern const TFilterKernel kCubicKernel;    // Keys' cubic convolution, a = -0.5, radius 2
extern const TFilterKernel kLanczosKernel;  // Lanczos, 3 lobes, radius 3

}  // namespace imgrectify
