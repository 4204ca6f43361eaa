#include "detect/DetectPage.h"

#include <algorithm>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "detect/DetectedCorners.h"
#include "detect/EdgeRefine.h"
#include "detect/LineClusters.h"
#include "detect/NestedOutline.h"
#include "detect/PictureMat.h"
#include "detect/PrintedFrame.h"
#include "detect/QuadCandidates.h"
#include "detect/QuadScore.h"
#include "detect/WholeSheet.h"
#include "picture/ReducedPicture.h"

namespace imgrectify {

namespace {

using namespace detect;

// The long side of the copy in which the page is looked for, in pixels.
constexpr int kWorkSide = 640;
// Lines and candidates considered.
constexpr size_t kMaxLines = 50;
constexpr size_t kMaxCandidates = 80;
// Below this confidence the best outline is more often not a page than a page: on photos of
// pages and of scenes without one, the pages scored 0.52 and up, the scenes 0.44 and below.
constexpr double kMinConfidence = 0.47;
// A panel of a folded sheet grows at most this many times, each time into an outline ranked at
// least this share of the one before (the whole sheet's outline shows less of an edge where a
// hand or a curl hides it). The bound keeps the whole's edges within reach of the panel's, and
// the whole answers with the panel's confidence where its own is lower: it is as surely a page
// as the part of it that was found.
constexpr int kMostGrowths = 2;
constexpr double kGrownRank = 0.6;
// Pictures whose long side is at least twice this are also looked at in half size.
constexpr int kMinHalfSide = 200;

struct TWorkCopy {
    cv::Mat bgr;
    double scale = 1;  // working pixels per picture pixel
};

// A picture given in full is first averaged down by the power of two its reduced JPEG decode for
// detection takes, so that the window, which holds the whole photo, looks at the copy `detect`
// looks at in the reduced decode, and the copy is made on OpenCV's fast path for whole factors.
TWorkCopy Shrink(const cv::Mat& full) {
    const int factor = ReductionFor(std::max(full.cols, full.rows), kDetectionLongSide);
    cv::Mat source = full;
    if (factor > 1) {
        const cv::Mat whole = full(cv::Rect(0, 0, full.cols / factor * factor, full.rows / factor * factor));
        cv::resize(whole, source, cv::Size(whole.cols / factor, whole.rows / factor), 0, 0, cv::INTER_AREA);
    }
    TWorkCopy work;
    const double scale = std::min(1.0, static_cast<double>(kWorkSide) / std::max(source.cols, source.rows));
    work.bgr = ScaledCopy(source, scale);
    work.scale = scale / factor;
    return work;
}

// Corners found in a copy reduced by `scale`, in the picture it was reduced from.
TQuad InPicture(const TQuad& corners, double scale) {
    TQuad quad;
    for (int i = 0; i < 4; ++i) quad[i] = FromScaledCopy(corners[i], scale);
    return quad;
}

struct TScored {
    TCandidate candidate;
    TQuadScore score;
};

// The lines of the picture, which `reduced` tells was made smaller by area averaging.
std::vector<TLineCluster> LinesOf(const cv::Mat& bgr, bool reduced) {
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    const double side = std::max(bgr.cols, bgr.rows);
    return FindLineClusters(gray, reduced ? kReducedSmoothing : kFullSmoothing, 0.05 * side, kMaxLines);
}

// Every candidate made of the picture's lines, judged on it; levels are TPictureLevels(bgr).
std::vector<TScored> ScoredCandidates(const cv::Mat& bgr, const TPictureLevels& levels,
                                      const std::vector<TLineCluster>& lines) {
    std::vector<TScored> scored;
    for (const TCandidate& c : QuadCandidates(lines, bgr.size(), kMaxCandidates)) {
        scored.push_back({c, ScoreQuad(bgr, c, levels)});
    }
    return scored;
}

// The highest-ranked of the outlines that `fits` (the first of equals), asked only of those that
// would rank above the one found so far: some of its tests take many samples.
template <class TFits>
std::optional<TScored> HighestRanked(const std::vector<TScored>& scored, TFits fits) {
    std::optional<TScored> highest;
    for (const TScored& s : scored) {
        if (highest && s.score.rank <= highest->score.rank) continue;
        if (fits(s)) highest = s;
    }
    return highest;
}

std::optional<TScored> BestPage(const std::vector<TScored>& scored) {
    return HighestRanked(scored, [](const TScored& s) { return s.score.isPage; });
}

// The best page, or, when it reaches past a sheet's edge into what lies behind the sheet, the
// best of the outlines it takes in that stop at that edge.
TScored SheetOnTop(const cv::Mat& bgr, const std::vector<TScored>& scored, TScored best) {
    for (int cut = 0; cut < 2; ++cut) {
        const std::optional<TScored> inner = HighestRanked(scored, [&](const TScored& s) {
            return s.score.isPage && TakesInWhatLiesBehind(bgr, best.candidate, s.candidate);
        });
        if (!inner) break;
        best = *inner;
    }
    return best;
}

// The best page, or, when it is a frame or a block printed on a sheet, the best page outlining
// that sheet round it, ranked at least kGrownRank of the print and confident enough to be
// returned where the print is: the sheet never turns an answer into none.
TScored SheetAroundPrint(const cv::Mat& bgr, const std::vector<TScored>& scored, const TScored& best) {
    const double leastConfidence = std::min(kMinConfidence, best.score.confidence);
    const std::optional<TScored> sheet = HighestRanked(scored, [&](const TScored& s) {
        return s.score.isPage && s.score.rank >= kGrownRank * best.score.rank && s.score.confidence >= leastConfidence &&
               PrintedOnTheSheet(bgr, best.candidate, s.candidate);
    });
    return sheet ? *sheet : best;
}

// The candidates of the working copy's lines, and the best page at half its size, where fine
// texture (fabric, wood grain, a striped desk) has averaged out and cannot pass for a page's
// edge; all judged on the working copy, whose levels are `levels`.
std::vector<TScored> CandidatesAtTwoSizes(const cv::Mat& bgr, const TPictureLevels& levels,
                                          const std::vector<TLineCluster>& lines) {
    std::vector<TScored> scored = ScoredCandidates(bgr, levels, lines);
    if (std::max(bgr.cols, bgr.rows) < 2 * kMinHalfSide) return scored;
    const cv::Mat half = ScaledCopy(bgr, 0.5);
    const std::optional<TScored> coarse = BestPage(ScoredCandidates(half, TPictureLevels(half), LinesOf(half, true)));
    if (!coarse) return scored;
    TCandidate candidate = coarse->candidate;
    candidate.corners = InPicture(candidate.corners, 0.5);
    scored.push_back({candidate, ScoreQuad(bgr, candidate, levels)});
    return scored;
}

// The best page, or, when it is a panel of a folded sheet, the largest page it grows into with a
// side moved out, once or twice: what it grows into is a page by its own score too, ranked at
// least kGrownRank of the panel.
TScored WholeSheet(const cv::Mat& bgr, const TPictureLevels& levels, const std::vector<TLineCluster>& lines,
                   TScored best) {
    for (int round = 0; round < kMostGrowths; ++round) {
        std::optional<TScored> largest;
        for (const TGrownOutline& g : GrownOutlines(best.candidate, lines, bgr.size())) {
            if (largest && SignedArea(g.whole.corners) <= SignedArea(largest->candidate.corners)) continue;
            if (!GrowsIntoTheSameSheet(bgr, best.candidate, g)) continue;
            const TQuadScore score = ScoreQuad(bgr, g.whole, levels);
            if (!score.isPage || score.rank < kGrownRank * best.score.rank) continue;
            largest = TScored{g.whole, score};
        }
        if (!largest) break;
        best = *largest;
    }
    return best;
}

bool SameOutline(const TQuad& a, const TQuad& b, double tolerance) {
    const TQuad p = TopLeftClockwise(a), q = TopLeftClockwise(b);
    for (int i = 0; i < 4; ++i) {
        if (Length(p[i] - q[i]) > tolerance) return false;
    }
    return true;
}

// The highest-ranked candidate, page or not, that is not `best` moved a little.
std::optional<TScored> RunnerUp(const std::vector<TScored>& scored, const TScored& best, double side) {
    return HighestRanked(scored, [&](const TScored& s) {
        return !SameOutline(s.candidate.corners, best.candidate.corners, 0.05 * side);
    });
}

TOutlineJudgement Judgement(const TQuad& corners, const TQuadScore& score, double confidence) {
    TOutlineJudgement j;
    const TQuad ordered = TopLeftClockwise(corners);
    for (int i = 0; i < 4; ++i) j.corners[i] = {ordered[i].x, ordered[i].y};
    j.confidence = confidence;
    j.ownConfidence = score.confidence;
    j.rank = score.rank;
    j.edges = score.edges;
    j.steps = score.steps;
    j.paper = score.paper;
    j.tone = score.tone;
    j.pastCorners = score.beyond;
    j.area = std::clamp(score.areaShare, 0.0, 1.0);
    j.frameSides = score.frameSides;
    j.clearAllRound = score.isPage;
    return j;
}

}  // namespace

std::optional<TPageOutline> DetectPage(const TBitmap& picture, TDetectionReport& report) {
    report = TDetectionReport{};
    report.threshold = kMinConfidence;
    if (picture.Width() < 16 || picture.Height() < 16) return std::nullopt;
    const TPictureMat full(picture);
    const TWorkCopy work = Shrink(full.Bgr());
    const TPictureLevels levels(work.bgr);
    const std::vector<TLineCluster> lines = LinesOf(work.bgr, work.scale < 1);
    const std::vector<TScored> scored = CandidatesAtTwoSizes(work.bgr, levels, lines);
    const std::optional<TScored> highest = BestPage(scored);
    if (!highest) return std::nullopt;
    TScored best = SheetOnTop(work.bgr, scored, *highest);
    if (best.candidate.corners != highest->candidate.corners) {
        report.choice = TOutlineChoice::SheetOnTop;
    } else {
        best = SheetAroundPrint(work.bgr, scored, best);
        if (best.candidate.corners != highest->candidate.corners) report.choice = TOutlineChoice::SheetAroundPrint;
    }
    const TScored part = best;
    best = WholeSheet(work.bgr, levels, lines, best);
    if (best.candidate.corners != part.candidate.corners) report.choice = TOutlineChoice::WholeSheet;
    const double confidence = std::max(best.score.confidence, part.score.confidence);
    if (const auto second = RunnerUp(scored, best, std::max(work.bgr.cols, work.bgr.rows))) {
        report.runnerUp =
            Judgement(InPicture(second->candidate.corners, work.scale), second->score, second->score.confidence);
    }
    TQuad quad = InPicture(best.candidate.corners, work.scale);
    if (confidence < kMinConfidence) {
        report.verdict = TDetectionVerdict::LowConfidence;
        report.best = Judgement(quad, best.score, confidence);
        return std::nullopt;
    }
    std::array<bool, 4> fixed{};
    for (int i = 0; i < 4; ++i) fixed[i] = best.candidate.sides[i] < 0;
    const double reach = 2.5 / work.scale + 2;
    quad = TopLeftClockwise(RefineQuad(full.Bgr(), quad, fixed, reach));
    report.best = Judgement(quad, best.score, confidence);
    TPageOutline outline;
    outline.corners = report.best->corners;
    outline.confidence = confidence;
    if (!OutlineFitsPicture(outline, picture.Width(), picture.Height())) {
        report.verdict = TDetectionVerdict::OutsidePicture;
        return std::nullopt;
    }
    report.verdict = TDetectionVerdict::Found;
    return outline;
}

void DetectOnCallingThreadsOnly() { cv::setNumThreads(1); }

std::optional<TPageOutline> DetectPage(const TBitmap& picture) {
    TDetectionReport report;
    return DetectPage(picture, report);
}

}  // namespace imgrectify
