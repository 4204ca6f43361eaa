#include "picture/JpegDataExtent.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace imgrectify {
namespace {

constexpr uint64_t kCoefficientBytesPerBlock = 64 * 2;
constexpr uint64_t kBlocksPerDataByte = 8;  // one bit of DC code per block at the least
constexpr uint64_t kAlwaysAllowedCoefficientBytes = uint64_t{64} << 20;
// An end-of-band run covers at most 32767 blocks with about 2 bytes of code, so a scan that
// reaches its blocks has at least one byte per 16384 of them; below a byte per 20000 it is
// taken as carrying nothing.
constexpr uint64_t kMostBlocksPerScanByte = 20000;

struct TComponent {
    int id = 0;
    int horizontal = 1;
    int vertical = 1;
};

struct TFrame {
    uint64_t width = 0;
    uint64_t height = 0;
    std::vector<TComponent> components;
    int maxHorizontal = 1;
    int maxVertical = 1;
};

uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

uint16_t BigEndian16(TFileBytes file, size_t at) { return static_cast<uint16_t>(file[at] << 8 | file[at + 1]); }

TFrame ReadFrame(TFileBytes segment) {
    TFrame frame;
    if (segment.size() < 6) return frame;
    frame.height = BigEndian16(segment, 1);
    frame.width = BigEndian16(segment, 3);
    const size_t count = segment[5];
    for (size_t i = 0; i < count && 6 + 3 * i + 2 < segment.size(); ++i) {
        const uint8_t factors = segment[6 + 3 * i + 1];
        const TComponent component{segment[6 + 3 * i], std::max(1, factors >> 4), std::max(1, factors & 15)};
        frame.maxHorizontal = std::max(frame.maxHorizontal, component.horizontal);
        frame.maxVertical = std::max(frame.maxVertical, component.vertical);
        frame.components.push_back(component);
    }
    return frame;
}

// Blocks of the components a scan names (the scan header's component list).
uint64_t ScanBlocks(const TFrame& frame, TFileBytes scanHeader) {
    uint64_t blocks = 0;
    const size_t count = scanHeader.empty() ? 0 : scanHeader[0];
    for (size_t i = 0; i < count && 1 + 2 * i < scanHeader.size(); ++i) {
        for (const TComponent& c : frame.components) {
            if (c.id != scanHeader[1 + 2 * i]) continue;
            const uint64_t across = CeilDiv(CeilDiv(frame.width * c.horizontal, frame.maxHorizontal), 8);
            const uint64_t down = CeilDiv(CeilDiv(frame.height * c.vertical, frame.maxVertical), 8);
            blocks += across * down;
        }
    }
    return blocks;
}

// The end of entropy-coded data starting at from: the next marker other than a restart marker
// (a 0xFF followed by a byte that is neither 0 nor 0xD0..0xD7), or the end of the file.
// A photo's data is megabytes long with a 0xFF every few hundred bytes: memchr finds them at
// the speed of memory.
size_t EntropyEnd(TFileBytes file, size_t from) {
    for (size_t i = from; i + 1 < file.size(); ++i) {
        const void* mark = std::memchr(file.data() + i, 0xFF, file.size() - 1 - i);
        if (mark == nullptr) break;
        i = static_cast<size_t>(static_cast<const uint8_t*>(mark) - file.data());
        const uint8_t next = file[i + 1];
        if (next != 0 && next != 0xFF && (next < 0xD0 || next > 0xD7)) return i;
    }
    return file.size();
}

bool IsFrameMarker(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsStandalone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

}  // namespace

TJpegDataExtent MeasureJpegData(TFileBytes file) {
    TJpegDataExtent extent{file.size(), 0};
    TFrame frame;
    bool firstScan = true;
    size_t at = 0;
    while (at + 1 < file.size()) {
        if (file[at] != 0xFF || file[at + 1] == 0xFF || file[at + 1] == 0) {
            ++at;  // fill bytes and anything between segments, which libjpeg skips too
            continue;
        }
        const uint8_t marker = file[at + 1];
        if (marker == 0xD9) break;
        if (IsStandalone(marker)) {
            at += 2;
            continue;
        }
        if (at + 4 > file.size()) break;
        const size_t length = BigEndian16(file, at + 2);
        if (length < 2 || at + 2 + length > file.size()) break;
        const TFileBytes segment = file.subspan(at + 4, length - 2);
        if (IsFrameMarker(marker)) frame = ReadFrame(segment);
        const size_t next = at + 2 + length;
        if (marker != 0xDA) {
            at = next;
            continue;
        }
        const size_t end = EntropyEnd(file, next);
        const uint64_t bytes = end - next;
        if (!firstScan && bytes * kMostBlocksPerScanByte < ScanBlocks(frame, segment)) {
            extent.usefulLength = at;
            break;
        }
        firstScan = false;
        extent.entropyBytes += bytes;
        at = end;
    }
    return extent;
}

uint64_t CoefficientBytesDataCanFill(uint64_t entropyBytes) {
    const uint64_t perByte = kBlocksPerDataByte * kCoefficientBytesPerBlock;
    const uint64_t cap = (UINT64_MAX - kAlwaysAllowedCoefficientBytes) / perByte;
    return kAlwaysAllowedCoefficientBytes + std::min(entropyBytes, cap) * perByte;
}

}  // namespace imgrectify
