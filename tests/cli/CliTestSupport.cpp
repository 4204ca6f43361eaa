#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "engine/RectifyQuad.h"
#include "engine/SortCorners.h"
#include "ork/Error.h"
#include "picture/PictureFiles.h"

namespace imgrectify::testing {

std::string CornerArgument(const std::array<TPoint, 4>& corners) {
    std::string text;
    for (const TPoint& p : corners) {
        text += (text.empty() ? "" : ",") + std::to_string(p.X) + "," + std::to_string(p.Y);
    }
    return text;
}

std::filesystem::path MakeSampleFile(const std::filesystem::path& folder, const std::string& name) {
    const TRunResult run = RunProgram(IMGRECTIFY_SAMPLE_TOOL, {name}, folder);
    if (run.exitCode != 0) throw std::runtime_error("make-sample-picture failed: " + run.err);
    return folder / name;
}

TBitmap EngineResult(const TBitmap& source, std::array<TPoint, 4> corners, bool keepOrder) {
    if (!keepOrder) SortCorners(corners, 3);
    TBitmap output;
    RectifyQuad(source, output, corners[0], corners[1], corners[2], corners[3]);
    return output;
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
    const size_t rowBytes = (static_cast<size_t>(a.Width()) * BitsPerPixel(a.PixelFormat()) + 7) / 8;
    for (int y = 0; y < a.Height(); ++y) {
        if (std::memcmp(a.ConstScanLine(y), b.ConstScanLine(y), rowBytes) != 0) return false;
    }
    return true;
}

std::string LoadFailureText(const std::filesystem::path& path) {
    try {
        LoadPictureFromFile(path.string());
        return {};
    } catch (const Error& e) {
        const std::string message = e.what();
        return !message.empty() && static_cast<unsigned char>(message.back()) > '.' ? message + "." : message;
    }
}

}  // namespace imgrectify::testing
