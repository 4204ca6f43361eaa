// The resampling and size selectors in the status strip: the first run's choices give what
// Correct always gave, a choice made reaches Correct and is remembered by the next window, and
// a camera estimate is shown after Correct.
#include <QComboBox>
#include <QToolButton>

#include "AppTestSupport.h"
#include "app/StraightenChoices.h"
#include "engine/SortCorners.h"
#include "picture/MetadataFiles.h"

using namespace imgrectify;
using namespace imgrectify::testing;

namespace {

// Picks entry `index` of a selector the way a person does from the keyboard.
void Choose(QComboBox* box, int index) {
    box->setFocus();
    while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
}

// Outlines a trapezoid on the picture shown and presses Correct.
void OutlineAndCorrect(TWindowUnderTest& w) {
    Play(w, "P20,10 M180,120 R180,120");
    Play(w, "P180,10 M160,25 R160,25");
    w.Click("矫正");
}

TBitmap Expected(const TBitmap& source, TResampleFilter filter, TSizing sizing) {
    std::array<TPointF, 4> corners{{{20, 10}, {160, 25}, {180, 120}, {20, 120}}};
    TBitmap output;
    StraightenRegion(source, corners, output, TCornerOrder::Sort, {filter, sizing});
    return output;
}

}  // namespace

class StraightenChoicesTest : public QObject {
    Q_OBJECT

private slots:
    void firstRunIsExactByEdges();
    void aChoiceReachesCorrectAndIsRemembered();
    void customRatioAndSizeAskAndCancelKeepsTheChoice();
    void cameraAspectTakesTheOpenedPhotosLens();
};

void StraightenChoicesTest::firstRunIsExactByEdges() {
    TWindowUnderTest w;
    TStraightenChoices& choices = w.Window().StraightenChoices();
    QCOMPARE(choices.FilterBox()->currentText(), QString::fromUtf8("精确"));
    QCOMPARE(choices.AspectBox()->currentText(), QString::fromUtf8("按边长"));
    const TBitmap source = CoordinatePicture(200, 150);
    w.Window().InstallOpenedPicture(source);
    OutlineAndCorrect(w);
    QVERIFY(SamePixels(w.Picture(), Expected(source, TResampleFilter::Exact, {})));
    QVERIFY(choices.EstimateText().isEmpty());
}

void StraightenChoicesTest::aChoiceReachesCorrectAndIsRemembered() {
    const TBitmap source = CoordinatePicture(200, 150);
    {
        TWindowUnderTest w;
        TStraightenChoices& choices = w.Window().StraightenChoices();
        Choose(choices.FilterBox(), 3);
        Choose(choices.AspectBox(), 1);
        QCOMPARE(choices.FilterBox()->currentText(), QString("Lanczos"));
        QCOMPARE(choices.AspectBox()->currentText(), QString::fromUtf8("真实比例"));
        w.Window().InstallOpenedPicture(source);
        OutlineAndCorrect(w);
        QVERIFY(SamePixels(w.Picture(), Expected(source, TResampleFilter::Lanczos, {TAspectMode::Camera, 1, 0, 0, {}})));
        QVERIFY(choices.EstimateText().startsWith(QString::fromUtf8("估计比例 ")));
    }
    TWindowUnderTest again(IMGRECTIFY_PROGRAM, /*keepSettings=*/true);
    TStraightenChoices& remembered = again.Window().StraightenChoices();
    QCOMPARE(remembered.FilterBox()->currentText(), QString("Lanczos"));
    QCOMPARE(remembered.AspectBox()->currentText(), QString::fromUtf8("真实比例"));
    QVERIFY(remembered.EstimateText().isEmpty());
}

void StraightenChoicesTest::customRatioAndSizeAskAndCancelKeepsTheChoice() {
    const TBitmap source = CoordinatePicture(200, 150);
    TWindowUnderTest w;
    TStraightenChoices& choices = w.Window().StraightenChoices();
    QStringList answers{"3:2", "not a size", "", "320x200"};
    QStringList asked;
    choices.ask = [&](const QString& title, const QString&, const QString&,
                      const TStraightenChoices::TCheck&) -> std::optional<QString> {
        asked << title;
        const QString answer = answers.takeFirst();
        if (answer.isEmpty()) return std::nullopt;  // Cancel
        return answer;
    };
    Choose(choices.AspectBox(), 3);
    QCOMPARE(choices.Options().sizing.mode, TAspectMode::Fixed);
    QCOMPARE(choices.Options().sizing.ratio, 1.5);
    QCOMPARE(choices.AspectBox()->currentText(), QString::fromUtf8("自定义比例 3:2"));
    // A size that is none, then Cancel: the ratio stays chosen.
    QTest::keyClick(choices.AspectBox(), Qt::Key_Down);
    QCOMPARE(choices.Options().sizing.mode, TAspectMode::Fixed);
    QCOMPARE(choices.AspectBox()->currentIndex(), 3);
    QTest::keyClick(choices.AspectBox(), Qt::Key_Down);
    QCOMPARE(choices.Options().sizing.mode, TAspectMode::Fixed);
    QCOMPARE(choices.AspectBox()->currentIndex(), 3);
    QTest::keyClick(choices.AspectBox(), Qt::Key_Down);
    QCOMPARE(choices.Options().sizing.mode, TAspectMode::Size);
    QCOMPARE(choices.AspectBox()->currentText(), QString::fromUtf8("指定尺寸 320x200"));
    QCOMPARE(asked.size(), 4);
    w.Window().InstallOpenedPicture(source);
    OutlineAndCorrect(w);
    QCOMPARE(w.Picture().Width(), 320);
    QCOMPARE(w.Picture().Height(), 200);
    QVERIFY(SamePixels(w.Picture(), Expected(source, TResampleFilter::Exact, {TAspectMode::Size, 1, 320, 200, {}})));
}

// A trapezoid whose top and bottom stay parallel tells nothing of the lens: the lens in the
// opened photo's EXIF data decides, as on the command line.
void StraightenChoicesTest::cameraAspectTakesTheOpenedPhotosLens() {
    const TBitmap source = CoordinatePicture(200, 150);
    testfiles::TExifRecipe exif;
    exif.focalLength35mm = 50;
    TPictureMetadata metadata;
    metadata.SetExif(testfiles::MakeExif(exif));
    TWindowUnderTest w;
    Choose(w.Window().StraightenChoices().AspectBox(), 1);
    w.Window().InstallOpenedPicture(source, metadata);
    Play(w, "P20,10 M180,120 R180,120");
    Play(w, "P20,10 M40,10 R40,10");
    Play(w, "P180,10 M160,10 R160,10");
    w.Click("矫正");
    const std::array<TPointF, 4> corners{{{40, 10}, {160, 10}, {180, 120}, {20, 120}}};
    TBitmap told, assumed;
    StraightenRegion(source, corners, told, TCornerOrder::Sort,
                     {TResampleFilter::Exact, {TAspectMode::Camera, 1, 0, 0, 50.0}});
    StraightenRegion(source, corners, assumed, TCornerOrder::Sort,
                     {TResampleFilter::Exact, {TAspectMode::Camera, 1, 0, 0, {}}});
    QVERIFY(told.Height() != assumed.Height());
    QVERIFY(SamePixels(w.Picture(), told));
}

QTEST_MAIN(StraightenChoicesTest)
#include "StraightenChoicesTest.moc"
