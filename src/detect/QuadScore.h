#pragma once
// How page-like a quadrilateral of a picture is: clear edges all along its sides, the same
// change of colour across them, corners where its edges end, and its size.
#include <opencv2/core.hpp>

#include "detect/PaperLook.h"
#include "detect/QuadCandidates.h"

namespace imgrectify::detect {

struct TQuadScore {
    double support = 0;     // share of the outline's length with a clear edge under it
    double minSupport = 0;  // the same for its weakest side
    double edges = 0;       // in [0, 1]: edges, contrast and agreement of the sides
    double steps = 0;       // share of the clear edge that is a step between two colours, not a line
    double paper = 0;       // in [0, 1]: how much the inside looks like paper (PaperLook)
    double tone = 1;        // in [0.6, 1]: whether the inside is among the picture's brighter things (PaperLook)
    int frameSides = 0;     // sides that are the picture's frame
    double beyond = 0;      // share of the sides' lines beyond the corners that still show an edge
    double areaShare = 0;   // share of the picture inside
    double confidence = 0;  // in [0, 1]: edges times steps times paper, less for frame sides
    double rank = 0;        // the outline's part of the confidence by size, clean corners and tone: picks the page
    bool isPage = false;    // edges clear enough all round to call it a page
};

// `picture` is TPictureLevels(bgr).
TQuadScore ScoreQuad(const cv::Mat& bgr, const TCandidate& candidate, const TPictureLevels& picture);

// Share of the segment a -> b with a clear edge under it that changes colour the same way all
// along, as a side of an outline whose inside lies towards `inside`.
double EdgeSupport(const cv::Mat& bgr, cv::Point2d a, cv::Point2d b, cv::Point2d inside);

}  // namespace imgrectify::detect
