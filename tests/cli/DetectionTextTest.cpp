// What detect --verbose says of a report, on reports made up to show each case.
#include "cli/DetectionText.h"

#include <gtest/gtest.h>

#include <string>

namespace imgrectify {
namespace {

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// A whole sheet grown from a part of it answers with the part's confidence where its own is
// lower, and says so beside its own.
TEST(DetectionText, TellsAConfidenceKeptFromThePartASheetGrewFrom) {
    TDetectionReport report;
    report.verdict = TDetectionVerdict::Found;
    report.threshold = 0.47;
    report.choice = TOutlineChoice::WholeSheet;
    report.best = TOutlineJudgement{.confidence = 0.66, .ownConfidence = 0.45, .clearAllRound = true};
    const std::string kept = DetectionExplanation(report)[0];
    EXPECT_TRUE(StartsWith(kept, "confidence 0.66 (threshold 0.47), that of the part of the sheet it grew from "
                                 "(its own 0.45): edges"))
        << kept;
    report.best->ownConfidence = 0.66;
    const std::string own = DetectionExplanation(report)[0];
    EXPECT_TRUE(StartsWith(own, "confidence 0.66 (threshold 0.47): edges")) << own;
}

}  // namespace
}  // namespace imgrectify
