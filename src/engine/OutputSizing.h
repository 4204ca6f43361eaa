#pragma once
// How big the straightened picture is: from the outline's edge lengths (the default), a given
// size, or the edge rule's longer side with the width:height of the photographed rectangle.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/QuadRecord.h"

namespace imgrectify {

enum class TAspectMode {
    Edges,   // the larger rounded length of the top and bottom edges by that of the left and right
    Camera,  // the true aspect by a camera model (CameraAspect.h)
    Paper,   // the camera's aspect snapped to a common paper size (PaperSizes.h) when close
    Fixed,   // a ratio given by the user
    Size,    // a width and height given by the user
};

struct TSizing {
    TAspectMode mode = TAspectMode::Edges;
    // Fixed: width divided by height. Size: the result's width and height.
    double ratio = 1;
    int32_t width = 0;
    int32_t height = 0;
    // The picture's 35 mm-equivalent focal length when its metadata tells it (Camera, Paper).
    std::optional<double> focalLength35mm;
};

struct TSizingResult {
    int32_t width = 0;
    int32_t height = 0;
    // Camera and Paper: the estimated width:height, and the paper it was snapped to, if any.
    std::optional<double> estimatedRatio;
    std::optional<std::string_view> paper;
};

// The sizing a text names: "edges", "camera", "paper" or "W:H" (two positive decimal numbers, as
// 4:3 or 210:297); nullopt for any other text.
std::optional<TSizing> AspectNamed(std::string_view text);
// Size mode from "WxH", two positive integers (as 1200x800); nullopt for any other text.
std::optional<TSizing> SizeNamed(std::string_view text);

// True when every coordinate is a whole number in the 32-bit range, as the exact filter needs.
bool HasIntegerCorners(const std::array<TPointF, 4>& corners);

// Edges: the rule the exact filter defines for integer corners (ComputeOutputSize), and the
// same rule on the exact lengths for fractional ones. Other modes keep the edge rule's longer side
// and give the other side by the ratio (at least 1 pixel). corners: top-left, top-right,
// bottom-right, bottom-left in a picture of pictureWidth x pictureHeight.
TSizingResult ComputeSizing(const std::array<TPointF, 4>& corners, int pictureWidth, int pictureHeight,
                            const TSizing& sizing);

}  // namespace imgrectify
