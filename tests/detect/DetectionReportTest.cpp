// What detection tells about how it answered: the same answer as without a report, and a report
// that agrees with it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PageScene.h"
#include "detect/ConfidenceMeaning.h"
#include "detect/DetectPage.h"

namespace imgrectify::testing {
namespace {

double FarthestCorner(const std::array<TPagePoint, 4>& a, const std::array<TPagePoint, 4>& b) {
    double farthest = 0;
    for (int i = 0; i < 4; ++i) farthest = std::max(farthest, std::hypot(a[i].X - b[i].X, a[i].Y - b[i].Y));
    return farthest;
}

TEST(DetectionReport, AgreesWithTheAnswer) {
    struct TCase {
        std::string name;
        TBitmap picture;
        bool page;
    };
    const TCase cases[] = {
        {"page on a busy desk", MakePageScene({.width = 1000, .height = 750, .seed = 3}).picture, true},
        {"dark card", MakePageScene({.width = 1000, .height = 750, .seed = 5, .darkPage = true}).picture, true},
        {"sheet held before a window", MakePageScene({.width = 1000, .height = 750, .seed = 601, .window = true}).picture,
         true},
        {"blank wall", BlankWallScene(800, 600, 1), false},
        {"grain", NoiseScene(800, 600, 2), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDetectionReport report;
        const auto withReport = DetectPage(c.picture, report);
        const auto plain = DetectPage(c.picture);
        ASSERT_EQ(withReport.has_value(), plain.has_value());
        EXPECT_EQ(report.threshold, 0.47);
        if (c.page) {
            ASSERT_TRUE(plain);
            EXPECT_EQ(withReport->corners, plain->corners);
            EXPECT_EQ(report.verdict, TDetectionVerdict::Found);
            ASSERT_TRUE(report.best);
            EXPECT_EQ(report.best->corners, plain->corners);
            EXPECT_EQ(report.best->confidence, plain->confidence);
            EXPECT_TRUE(report.best->clearAllRound);
            if (report.runnerUp) {
                EXPECT_GT(FarthestCorner(report.runnerUp->corners, report.best->corners), 10);
                // A higher-ranked runner-up lost to a rule, which the report names.
                EXPECT_TRUE(!report.runnerUp->clearAllRound || report.runnerUp->rank <= report.best->rank ||
                            report.choice != TOutlineChoice::Rank);
            }
        } else {
            EXPECT_FALSE(plain);
            EXPECT_NE(report.verdict, TDetectionVerdict::Found);
            EXPECT_EQ(report.best.has_value(), report.verdict != TDetectionVerdict::NoOutline);
            if (report.verdict == TDetectionVerdict::LowConfidence) {
                EXPECT_LT(report.best->confidence, 0.47);
            }
        }
    }
}

// Where a rule chose the outline over the highest-ranked one, the report says which: a sheet held
// before a window is outlined from the top of its print down at first (the half-size copy shows
// that as a step) and grown to the whole sheet.
TEST(DetectionReport, NamesTheRuleThatChoseTheOutline) {
    TDetectionReport report;
    ASSERT_TRUE(DetectPage(MakePageScene({.width = 1000, .height = 750, .seed = 601, .window = true}).picture, report));
    EXPECT_EQ(report.choice, TOutlineChoice::WholeSheet);
    ASSERT_TRUE(DetectPage(MakePageScene({.width = 1000, .height = 750, .seed = 3}).picture, report));
    EXPECT_EQ(report.choice, TOutlineChoice::Rank);
}

// The measured meaning of the confidence covers every confidence an outline can be returned
// with, from the threshold up, in bands that follow each other.
TEST(DetectionReport, ConfidenceBandsCoverEveryReturnedConfidence) {
    TDetectionReport report;
    ASSERT_TRUE(DetectPage(MakePageScene({.width = 1000, .height = 750, .seed = 3}).picture, report));
    EXPECT_DOUBLE_EQ(kConfidenceBands[0].from, report.threshold);
    for (size_t i = 1; i < std::size(kConfidenceBands); ++i) {
        EXPECT_DOUBLE_EQ(kConfidenceBands[i].from, kConfidenceBands[i - 1].to);
    }
    EXPECT_DOUBLE_EQ(kConfidenceBands[std::size(kConfidenceBands) - 1].to, 1.0);
    for (const TConfidenceBand& band : kConfidenceBands) {
        EXPECT_LE(band.right, band.returned);
        EXPECT_GT(band.returned, 0);
    }
    const TConfidenceBand& found = ConfidenceBandOf(report.best->confidence);
    EXPECT_GE(report.best->confidence, found.from);
    EXPECT_LE(report.best->confidence, found.to);
    EXPECT_EQ(&ConfidenceBandOf(1.0), &kConfidenceBands[std::size(kConfidenceBands) - 1]);
}

}  // namespace
}  // namespace imgrectify::testing
