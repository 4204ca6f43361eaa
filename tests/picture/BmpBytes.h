#pragma once
// Builds BMP files byte by byte for the reader and writer tests, so each test shows exactly
// which header field or pixel byte it is about.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "picture/Bitmap.h"

namespace imgrectify::testing {

struct TBmpLayout {
    uint32_t headerSize = 40;  // 12 for the core header; 16..64, 108, 124 for the others
    int32_t width = 0;
    int32_t height = 0;  // negative: rows stored top-down
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> masks;  // written after a 40-byte header, inside a longer one
    std::vector<TRGBQuad> table;  // 4 bytes per entry, 3 with the core header
    std::vector<uint8_t> pixels;  // the pixel data exactly as stored
};

inline void PutLe(std::vector<uint8_t>& bytes, size_t at, uint64_t value, int size) {
    for (int k = 0; k < size; ++k) bytes[at + k] = static_cast<uint8_t>(value >> (8 * k));
}

inline void AppendLe(std::vector<uint8_t>& bytes, uint64_t value, int size) {
    bytes.resize(bytes.size() + size);
    PutLe(bytes, bytes.size() - size, value, size);
}

// The information header, masks and colour table, without the file header.
inline std::vector<uint8_t> DibHeaderBytes(const TBmpLayout& l) {
    std::vector<uint8_t> out;
    AppendLe(out, l.headerSize, 4);
    if (l.headerSize == 12) {
        AppendLe(out, static_cast<uint16_t>(l.width), 2);
        AppendLe(out, static_cast<uint16_t>(l.height), 2);
        AppendLe(out, 1, 2);
        AppendLe(out, l.bits, 2);
    } else {
        std::vector<uint8_t> h(std::max<uint32_t>(l.headerSize, 56) - 4, 0);
        PutLe(h, 0, static_cast<uint32_t>(l.width), 4);
        PutLe(h, 4, static_cast<uint32_t>(l.height), 4);
        PutLe(h, 8, 1, 2);
        PutLe(h, 10, l.bits, 2);
        PutLe(h, 12, l.compression, 4);
        PutLe(h, 16, l.imageSize, 4);
        PutLe(h, 20, static_cast<uint32_t>(l.xPelsPerMeter), 4);
        PutLe(h, 24, static_cast<uint32_t>(l.yPelsPerMeter), 4);
        PutLe(h, 28, l.colorsUsed, 4);
        if (l.headerSize > 40) {
            for (size_t i = 0; i < l.masks.size() && i < 4; ++i) PutLe(h, 36 + 4 * i, l.masks[i], 4);
        }
        h.resize(l.headerSize - 4);
        out.insert(out.end(), h.begin(), h.end());
        if (l.headerSize == 40) {
            for (uint32_t m : l.masks) AppendLe(out, m, 4);
        }
    }
    for (const TRGBQuad& c : l.table) {
        out.push_back(c.rgbBlue);
        out.push_back(c.rgbGreen);
        out.push_back(c.rgbRed);
        if (l.headerSize != 12) out.push_back(0);
    }
    return out;
}

inline std::vector<uint8_t> BmpBytes(const TBmpLayout& l) {
    const std::vector<uint8_t> dib = DibHeaderBytes(l);
    std::vector<uint8_t> out = {'B', 'M'};
    AppendLe(out, 14 + dib.size() + l.pixels.size(), 4);
    AppendLe(out, 0, 4);
    AppendLe(out, 14 + dib.size(), 4);
    out.insert(out.end(), dib.begin(), dib.end());
    out.insert(out.end(), l.pixels.begin(), l.pixels.end());
    return out;
}

inline uint32_t ReadLe(std::span<const uint8_t> bytes, size_t at, int size) {
    uint32_t v = 0;
    for (int k = 0; k < size; ++k) v |= static_cast<uint32_t>(bytes[at + k]) << (8 * k);
    return v;
}

inline TRGBQuad Rgb(uint8_t red, uint8_t green, uint8_t blue) { return {blue, green, red, 0}; }

}  // namespace imgrectify::testing
