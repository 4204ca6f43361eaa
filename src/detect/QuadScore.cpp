#include "detect/QuadScore.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "detect/ColorSample.h"
#include "detect/PaperLook.h"

namespace imgrectify::detect {

namespace {

// Colour difference (0..255 per channel, Euclidean) across an edge that counts as clear.
constexpr double kEdgeContrast = 12;
// A change counts as the side's typical one when its direction is within about 60 degrees of it.
constexpr double kSameChange = 0.5;
// Pixels of the working picture: colours are compared this far either side of the outline,
// which may be this far off the edge.
constexpr double kAcross = 2;
constexpr double kSlack = 1.5;
// A side's own line is checked this far (share of its length) beyond each corner.
constexpr double kBeyond = 0.2;
// A page's edges: this much of the outline, and of its weakest side, shows a clear edge.
constexpr double kPageSupport = 0.6;
constexpr double kPageMinSupport = 0.35;
// A page's edge is a step: the colours differ this far (working pixels) either side of it too,
// where they meet again across a drawn or printed line.
constexpr double kStepAcross = 6;
// Shares of the supporting samples that are steps: up to the first, the outline follows lines
// (a drawn box, bricks' joints, a scene's poles); from the second up, the edge of a sheet.
constexpr double kLineSteps = 0.4;
constexpr double kEdgeSteps = 0.85;
// Weight of the edges when the sides do not all change colour the same way across (brighter
// outside, or darker): one of four sides is often a sheet held up before a window or a lit
// wall, two or more mostly an outline made of the edges of two things.
constexpr double kOneOddSide = 0.85;
constexpr double kOddSides = 0.7;
// A rectangle drawn on a screen (a window, a panel in a screenshot) has its sides along the
// pixel rows and columns, to within this sine of the angle, and a surround without any grain:
// neighbouring samples this far outside it differ by less than this (0..255 per channel,
// Euclidean), where a photo's or a scan's grain and JPEG noise differ by a few levels.
constexpr double kAlongPixels = 0.005;
constexpr double kSurroundDepth = 4;
constexpr double kNoGrain = 0.5;
// Weight of each side the picture's frame stands in for: a page cut by the frame is rarer than
// a scene whose frame closes an outline round some of its lines.
constexpr double kFrameSideWeight = 0.5;

struct TEdgeSample {
    bool inside = false;    // both sides lie in the picture
    double contrast = 0;    // size of the colour difference across the outline
    cv::Vec3f change;       // colour outside minus inside
    cv::Point2d at;         // where it was taken
};

TEdgeSample SampleEdge(const cv::Mat& bgr, cv::Point2d p, cv::Point2d outward) {
    TEdgeSample best;
    for (double shift : {-kSlack, 0.0, kSlack}) {
        cv::Vec3f in, out;
        const cv::Point2d q = p + shift * outward;
        if (!SampleColor(bgr, q - kAcross * outward, in) || !SampleColor(bgr, q + kAcross * outward, out)) {
            continue;
        }
        const double contrast = cv::norm(out - in);
        if (!best.inside || contrast > best.contrast) {
            best = {true, contrast, out - in, p};
        }
    }
    return best;
}

struct TSideEvidence {
    int samples = 0;
    int supported = 0;
    double brighter = 0;  // brightness outside minus inside, of the side's typical change
    std::vector<double> contrasts;
    int beyondSamples = 0;
    int beyondSupported = 0;
    int stepped = 0;  // supporting samples that are steps, not lines

    double Support() const { return samples ? static_cast<double>(supported) / samples : 0; }
};

// The unit normal of a side through a with direction d that points away from centre.
cv::Point2d Outward(cv::Point2d d, cv::Point2d a, cv::Point2d centre) {
    const cv::Point2d n = Normal(d);
    return n.dot(centre - a) > 0 ? -n : n;
}

// A page's edge changes colour the same way all along (paper to desk); texture changes it
// every which way. So a sample supports the side when its change, taken in the direction of
// the side's typical change, is clear.
TSideEvidence SideEvidence(const cv::Mat& bgr, cv::Point2d a, cv::Point2d b, cv::Point2d centre) {
    TSideEvidence e;
    const double length = Length(b - a);
    const cv::Point2d d = (b - a) / length;
    const cv::Point2d outward = Outward(d, a, centre);
    const int n = std::clamp(static_cast<int>(length / 2), 16, 160);
    std::vector<TEdgeSample> along;
    cv::Vec3f typical(0, 0, 0);
    for (int k = 0; k < n; ++k) {
        const double t = 0.04 + 0.92 * (k + 0.5) / n;
        const TEdgeSample s = SampleEdge(bgr, a + t * (b - a), outward);
        if (!s.inside) continue;
        along.push_back(s);
        if (s.contrast >= kEdgeContrast) typical += s.change / s.contrast;
    }
    const double norm = cv::norm(typical);
    if (norm == 0) return e;
    const cv::Vec3f u = typical / norm;
    e.brighter = Brightness(u);
    for (const TEdgeSample& s : along) {
        ++e.samples;
        const double contrast = s.change.dot(u);
        e.contrasts.push_back(contrast);
        if (contrast >= kEdgeContrast && contrast >= kSameChange * s.contrast) {
            ++e.supported;
            cv::Vec3f in, out;
            if (SampleColor(bgr, s.at - kStepAcross * outward, in) && SampleColor(bgr, s.at + kStepAcross * outward, out) &&
                (out - in).dot(u) >= kEdgeContrast) {
                ++e.stepped;
            }
        }
    }
    // Beyond the corners the side's line should show no such edge: a page's edge ends at its corner.
    const int m = std::max(4, n / 8);
    for (int k = 0; k < m; ++k) {
        const double t = 0.03 + kBeyond * (k + 0.5) / m;
        for (cv::Point2d q : {b + t * length * d, a - t * length * d}) {
            const TEdgeSample s = SampleEdge(bgr, q, outward);
            if (!s.inside) continue;
            ++e.beyondSamples;
            const double contrast = s.change.dot(u);
            if (contrast >= kEdgeContrast && contrast >= kSameChange * s.contrast) ++e.beyondSupported;
        }
    }
    return e;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Whether the outline is a rectangle drawn on a screen rather than a photographed or scanned
// sheet, which is never exactly along the pixel grid on a surround without grain. The
// picture's frame may stand in for sides, as for a panel reaching to a screenshot's edge.
bool DrawnOnAScreen(const cv::Mat& bgr, const TCandidate& candidate) {
    const TQuad& q = candidate.corners;
    const cv::Point2d centre = (q[0] + q[1] + q[2] + q[3]) / 4;
    std::vector<double> steps;
    int own = 0;
    for (int i = 0; i < 4; ++i) {
        if (candidate.sides[i] < 0) continue;
        ++own;
        const cv::Point2d a = q[i], b = q[(i + 1) % 4];
        const cv::Point2d d = (b - a) / Length(b - a);
        if (std::min(std::abs(d.x), std::abs(d.y)) > kAlongPixels) return false;
        const cv::Point2d outward = Outward(d, a, centre);
        const int n = std::max(8, static_cast<int>(Length(b - a) / 3));
        cv::Vec3f last(0, 0, 0);
        bool previous = false;
        for (int k = 0; k < n; ++k) {
            cv::Vec3f c(0, 0, 0);
            const bool inside = SampleColor(bgr, a + (0.1 + 0.8 * (k + 0.5) / n) * (b - a) + kSurroundDepth * outward, c);
            if (inside && previous) steps.push_back(cv::norm(c - last));
            last = c;
            previous = inside;
        }
    }
    return own >= 2 && steps.size() >= 16 && Median(std::move(steps)) < kNoGrain;
}

}  // namespace

double EdgeSupport(const cv::Mat& bgr, cv::Point2d a, cv::Point2d b, cv::Point2d inside) {
    return SideEvidence(bgr, a, b, inside).Support();
}

TQuadScore ScoreQuad(const cv::Mat& bgr, const TCandidate& candidate, const TPictureLevels& picture) {
    const TQuad& q = candidate.corners;
    const cv::Point2d centre = (q[0] + q[1] + q[2] + q[3]) / 4;
    int samples = 0, supported = 0, stepped = 0, beyondSamples = 0, beyondSupported = 0, frameSides = 0;
    int brighterSides = 0, darkerSides = 0;
    double minSupport = 1;
    std::vector<double> contrasts;
    for (int i = 0; i < 4; ++i) {
        if (candidate.sides[i] < 0) {
            ++frameSides;
            continue;
        }
        const TSideEvidence e = SideEvidence(bgr, q[i], q[(i + 1) % 4], centre);
        samples += e.samples;
        supported += e.supported;
        stepped += e.stepped;
        beyondSamples += e.beyondSamples;
        beyondSupported += e.beyondSupported;
        minSupport = std::min(minSupport, e.Support());
        contrasts.insert(contrasts.end(), e.contrasts.begin(), e.contrasts.end());
        (e.brighter > 0 ? brighterSides : darkerSides) += 1;
    }
    TQuadScore score;
    if (samples == 0) return score;
    score.support = static_cast<double>(supported) / samples;
    score.minSupport = minSupport;
    const int oddSides = std::min(brighterSides, darkerSides);
    const double agreement = oddSides == 0 ? 1.0 : oddSides == 1 && frameSides == 0 ? kOneOddSide : kOddSides;
    const double contrast = std::min(1.0, Median(contrasts) / 50);
    score.edges = std::clamp(score.support * std::sqrt(minSupport) * agreement * (0.6 + 0.4 * contrast), 0.0, 1.0);
    score.steps = supported ? static_cast<double>(stepped) / supported : 0;
    // A screen is not paper, and what is drawn on it is never the page to straighten.
    const bool drawn = DrawnOnAScreen(bgr, candidate);
    const TPaperLook look = PaperLook(bgr, q, picture);
    score.paper = drawn ? 0 : look.likeness;
    score.frameSides = frameSides;
    const double stepShare = std::clamp((score.steps - kLineSteps) / (kEdgeSteps - kLineSteps), 0.0, 1.0);
    const double outline = score.edges * stepShare * std::pow(kFrameSideWeight, frameSides);
    score.confidence = outline * score.paper;
    score.beyond = beyondSamples ? static_cast<double>(beyondSupported) / beyondSamples : 0;
    score.areaShare = SignedArea(q) / (static_cast<double>(bgr.cols) * bgr.rows);
    // Among outlines of one picture the brighter inside is the likelier sheet: a dark, even
    // window pane, screen or board beside it or behind it is outlined as cleanly.
    score.tone = look.tone;
    score.rank =
        outline * (1 - 0.5 * score.beyond) * std::pow(std::min(1.0, score.areaShare), 0.2) * score.tone;
    score.isPage = score.support >= kPageSupport && minSupport >= kPageMinSupport;
    return score;
}

}  // namespace imgrectify::detect
