#pragma once
// Why detection answered as it did: the outline it judged best and the strongest different one,
// with the parts of their judgement, for `detect --verbose` and for tuning.
#include <array>
#include <optional>

#include "detect/PageOutline.h"

namespace imgrectify {

// How one quadrilateral was judged; every share is in [0, 1].
struct TOutlineJudgement {
    std::array<TPagePoint, 4> corners{};  // picture pixels, top-left first, clockwise
    double confidence = 0;                // as TPageOutline::confidence
    double ownConfidence = 0;             // the outline's own, from the parts below: lower than the
                                          // confidence where a part of the sheet grew into it
    double rank = 0;                      // what picks between outlines: confidence without the paper look,
                                          // with size, clean corners and tone
    double edges = 0;                     // clear edges all round, one colour change along each side
    double steps = 0;                     // share of the edge that is a step between two colours, not a line
    double paper = 0;                     // how much the inside looks like paper
    double tone = 1;                      // in [0.6, 1]: 1 for an inside among the picture's brighter things
    double pastCorners = 0;               // share of the sides' lines still showing an edge beyond the corners
    double area = 0;                      // share of the picture inside
    int frameSides = 0;                   // sides that are the picture's frame
    bool clearAllRound = false;           // every side clear enough for a page
};

enum class TDetectionVerdict {
    Found,           // the best outline is returned
    NoOutline,       // no four lines make a quadrilateral with clear edges all round
    LowConfidence,   // the best outline's confidence is below the threshold
    OutsidePicture,  // the best outline reaches far outside the picture
};

// What chose the best outline over the highest-ranked one, when that was not the rank alone.
enum class TOutlineChoice {
    Rank,          // the highest-ranked outline
    SheetOnTop,    // the highest-ranked outline ran on past a sheet's edge over what lies behind it
    WholeSheet,    // the highest-ranked outline was part of a sheet (a panel of a fold), grown to the whole
    SheetAroundPrint,  // the highest-ranked outline was printed on a sheet, whose margin runs all round it
};

struct TDetectionReport {
    TDetectionVerdict verdict = TDetectionVerdict::NoOutline;
    std::optional<TOutlineJudgement> best;
    TOutlineChoice choice = TOutlineChoice::Rank;
    // The highest-ranked outline that is not the best one moved a little: what lost, and why
    // can be read from its parts against the best's, or, when it ranks higher, from `choice`.
    std::optional<TOutlineJudgement> runnerUp;
    double threshold = 0;  // the confidence below which the answer is "no page"
};

}  // namespace imgrectify
