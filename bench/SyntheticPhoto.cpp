#include "SyntheticPhoto.h"

#include <cmath>
#include <cstdint>

namespace imgrectify::bench {

namespace {
// Small deterministic grain in 0..31.
uint32_t Grain(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h & 31;
}

uint8_t Clamp(double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
}  // namespace

TBitmap SyntheticPhoto(int width, int height) {
    TBitmap picture(width, height, TPixelFormat::pf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const double light = 160 + 60 * std::sin(x * 0.0021) * std::cos(y * 0.0017);
            const bool stripe = ((x / 97 + y / 61) & 3) == 0;  // printed lines on a page
            const double base = stripe ? light * 0.35 : light;
            const uint32_t g = Grain(x, y);
            row[3 * x] = Clamp(base * 0.85 + g);
            row[3 * x + 1] = Clamp(base * 0.95 + g);
            row[3 * x + 2] = Clamp(base + g);
        }
    }
    return picture;
}

}  // namespace imgrectify::bench
