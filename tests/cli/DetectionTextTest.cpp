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

// A runner-up that ranked higher lost to a rule, which the words name.
TEST(DetectionText, NamesTheRuleARunnerUpRankedHigherLostTo) {
    struct TCase {
        TOutlineChoice choice;
        const char* words;
    };
    const TCase cases[] = {
        {TOutlineChoice::SheetOnTop, "ran on past the sheet's edge over what lies behind it"},
        {TOutlineChoice::WholeSheet, "was only part of a sheet whose sides run on over the same paper"},
        {TOutlineChoice::SheetAroundPrint, "was printed on a sheet whose bare margin runs all round it"},
    };
    for (const TCase& c : cases) {
        TDetectionReport report;
        report.verdict = TDetectionVerdict::Found;
        report.choice = c.choice;
        report.best = TOutlineJudgement{.confidence = 0.9, .ownConfidence = 0.9, .rank = 0.5, .clearAllRound = true};
        report.runnerUp = TOutlineJudgement{.confidence = 0.8, .ownConfidence = 0.8, .rank = 0.6, .clearAllRound = true};
        const std::string runnerUp = DetectionExplanation(report).back();
        EXPECT_NE(runnerUp.find(std::string("ranked higher, but the outline ranked highest ") + c.words), std::string::npos)
            << runnerUp;
    }
}

}  // namespace
}  // namespace imgrectify
