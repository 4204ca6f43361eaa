#include "cli/DetectionText.h"

#include <algorithm>
#include <cmath>

#include "cli/PageCorners.h"
#include "detect/ConfidenceMeaning.h"
#include "ork/Format.h"

namespace imgrectify {

namespace {

std::string Parts(const TOutlineJudgement& j) {
    return FormatText("edges %.2f, steps %.2f, paper %.2f, frame sides %d, past corners %.2f, area %.2f", j.edges,
                      j.steps, j.paper, j.frameSides, j.pastCorners, j.area);
}

std::string BestLine(const TDetectionReport& report) {
    const TOutlineJudgement& best = *report.best;
    std::string verdict;
    switch (report.verdict) {
        case TDetectionVerdict::Found:
            verdict = FormatText("confidence %.2f (threshold %.2f)", best.confidence, report.threshold);
            if (best.ownConfidence < best.confidence) {
                verdict += FormatText(", that of the part of the sheet it grew from (its own %.2f)", best.ownConfidence);
            }
            break;
        case TDetectionVerdict::LowConfidence:
            verdict = FormatText("best outline %s: confidence %.2f below the threshold %.2f",
                                 CornerText(best.corners).c_str(), best.confidence, report.threshold);
            break;
        case TDetectionVerdict::OutsidePicture:
            verdict = FormatText("best outline %s reaches too far outside the picture, confidence %.2f",
                                 CornerText(best.corners).c_str(), best.confidence);
            break;
        case TDetectionVerdict::NoOutline:
            break;
    }
    return verdict + ": " + Parts(best);
}

// Rank is the product of these factors, so the one whose ratio favours the best outline most
// is what the runner-up lost on.
std::string LostOn(const TOutlineJudgement& winner, const TOutlineJudgement& loser, TOutlineChoice choice) {
    if (!loser.clearAllRound) return "its edges are not clear all round";
    if (loser.rank > winner.rank) {
        switch (choice) {
            case TOutlineChoice::SheetOnTop:
                return "ranked higher, but the outline ranked highest ran on past the sheet's edge over what lies "
                       "behind it, and the one that stops at that edge was taken";
            case TOutlineChoice::WholeSheet:
                return "ranked higher, but the outline ranked highest was only part of a sheet whose sides run on "
                       "over the same paper, and the whole sheet was taken";
            case TOutlineChoice::SheetAroundPrint:
                return "ranked higher, but the outline ranked highest was printed on a sheet whose bare margin runs "
                       "all round it, and the sheet was taken";
            case TOutlineChoice::Rank:
                break;
        }
    }
    struct TFactor {
        double favour;
        std::string text;
    };
    const auto ratio = [](double a, double b) { return std::log(std::max(a, 1e-6) / std::max(b, 1e-6)); };
    const TFactor factors[] = {
        {ratio(winner.edges, loser.edges), FormatText("weaker edges (%.2f against %.2f)", loser.edges, winner.edges)},
        {ratio(winner.steps, loser.steps),
         FormatText("more of its edge is drawn lines, not steps (steps %.2f against %.2f)", loser.steps,
                    winner.steps)},
        {(loser.frameSides - winner.frameSides) * std::log(2.0),
         FormatText("the picture's frame stands in for %d of its sides", loser.frameSides)},
        {ratio(1 - 0.5 * winner.pastCorners, 1 - 0.5 * loser.pastCorners),
         FormatText("its sides' lines go on past its corners (%.2f against %.2f)", loser.pastCorners,
                    winner.pastCorners)},
        {0.2 * ratio(winner.area, loser.area),
         FormatText("smaller (%.2f of the picture against %.2f)", loser.area, winner.area)},
        {ratio(winner.tone, loser.tone),
         FormatText("its inside is darker against the picture (tone %.2f against %.2f)", loser.tone, winner.tone)},
    };
    const TFactor& most = *std::max_element(std::begin(factors), std::end(factors),
                                            [](const TFactor& a, const TFactor& b) { return a.favour < b.favour; });
    return "ranked lower, mostly " + most.text;
}

}  // namespace

std::vector<std::string> DetectionExplanation(const TDetectionReport& report) {
    std::vector<std::string> lines;
    if (!report.best) {
        lines.push_back("no four lines make an outline with clear edges all round");
        return lines;
    }
    lines.push_back(BestLine(report));
    if (report.verdict == TDetectionVerdict::Found) {
        const TConfidenceBand& band = ConfidenceBandOf(report.best->confidence);
        lines.push_back(FormatText("outlines of confidence %.2f to %.2f were the page %d times in %d on labelled "
                                   "photos and generated scenes",
                                   band.from, band.to, band.right, band.returned));
    }
    if (report.runnerUp) {
        const TOutlineJudgement& second = *report.runnerUp;
        lines.push_back(FormatText("runner-up %s: confidence %.2f, rank %.2f against %.2f: ",
                                   CornerText(second.corners).c_str(), second.confidence, second.rank,
                                   report.best->rank) +
                        LostOn(*report.best, second, report.choice));
    }
    return lines;
}

}  // namespace imgrectify
