// After 矫正 by the edges of a page photographed at an angle, the row above the status strip says
// the proportions may be off and offers the true ones: the fix gives the pixels of a 矫正 with
// 真实比例, takes the place of the first 矫正 in the history and is remembered. The estimate shown
// there follows the picture shown through Open, undo and redo.
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

#include "AppTestSupport.h"
#include "app/NoticeRow.h"
#include "app/StraightenChoices.h"
#include "picture/PictureFiles.h"
#include "support/PinholeView.h"

using namespace imgrectify;
using namespace imgrectify::testing;

namespace {

constexpr char kCorrect[] = "矫正";

QString At(const TPoint& p) { return QString("%1,%2").arg(p.X).arg(p.Y); }

// An A4 page (width:height 0.707) tilted back 45 degrees before a 28 mm lens, on a 320 x 240
// photo: by its edges it comes out far too short.
std::array<TPoint, 4> TiltedPage() {
    const auto corners = PinholeView(320, 240, 1 / std::sqrt(2.0), FocalPixels(28, 320, 240), 45, 0, 0);
    std::array<TPoint, 4> quad;
    for (size_t k = 0; k < 4; ++k)
        quad[k] = {int32_t(std::lround(corners[k].X)), int32_t(std::lround(corners[k].Y))};
    return quad;
}

// Outlines the quadrilateral as a person does: a rectangle from its top-left to its bottom-right
// corner, then the rectangle's other two corners pulled onto the quadrilateral's.
void DrawOutline(TWindowUnderTest& w, const std::array<TPoint, 4>& quad) {
    const TPoint a = quad[0], c = quad[2];
    Play(w, QString("P%1 M%2 R%2").arg(At(a), At(c)));
    Play(w, QString("P%1 M%2 R%2").arg(At({c.X, a.Y}), At(quad[1])));
    Play(w, QString("P%1 M%2 R%2").arg(At({a.X, c.Y}), At(quad[3])));
}

TBitmap Straightened(const TBitmap& source, const std::array<TPoint, 4>& quad, TAspectMode mode) {
    std::array<TPointF, 4> corners;
    for (size_t k = 0; k < 4; ++k) corners[k] = ToPointF(quad[k]);
    TBitmap output;
    TSizing sizing;
    sizing.mode = mode;
    StraightenRegion(source, corners, output, TCornerOrder::Sort, {TResampleFilter::Exact, sizing});
    return output;
}

TQuad AsQuad(const std::array<TPoint, 4>& q) {
    return {q[0].X, q[0].Y, q[1].X, q[1].Y, q[2].X, q[2].Y, q[3].X, q[3].Y};
}

void Undo(TWindowUnderTest& w) { QTest::keyClick(&w.Window(), Qt::Key_Z, Qt::ControlModifier); }
void Redo(TWindowUnderTest& w) { QTest::keyClick(&w.Window(), Qt::Key_Y, Qt::ControlModifier); }

}  // namespace

class ProportionHintTest : public QObject {
    Q_OBJECT

private slots:
    void theFixCorrectsWithTheTrueProportionsAsOneStep();
    void noHintWhereTheEdgesAreRightOrTheChoiceIsNotEdges();
    void anotherStepTakesTheHintAway();
    void estimateFollowsThePictureShown();
};

void ProportionHintTest::theFixCorrectsWithTheTrueProportionsAsOneStep() {
    const TBitmap photo = CoordinatePicture(320, 240);
    const auto page = TiltedPage();
    {
        TWindowUnderTest w;
        w.Window().InstallOpenedPicture(photo);
        DrawOutline(w, page);
        QVERIFY(w.Window().Outline().Quad == AsQuad(page));
        w.Click(kCorrect);
        // The first run's 矫正 is what it always was.
        QVERIFY(SamePixels(w.Picture(), Straightened(photo, page, TAspectMode::Edges)));
        TNoticeRow& notice = w.Window().Notice();
        QVERIFY(notice.isVisible());
        QVERIFY2(notice.Text().startsWith(QString::fromUtf8("页面比例可能不对：真实比例约 0.7")), qPrintable(notice.Text()));
        QVERIFY(notice.FixButton().isVisible());
        QCOMPARE(notice.FixButton().text(), QString::fromUtf8("改用真实比例"));
        const size_t steps = w.Window().History().Steps();

        QTest::mouseClick(&notice.FixButton(), Qt::LeftButton);
        QVERIFY(SamePixels(w.Picture(), Straightened(photo, page, TAspectMode::Camera)));
        QVERIFY2(std::abs(double(w.Picture().Width()) / w.Picture().Height() - 1 / std::sqrt(2.0)) < 0.02,
                 qPrintable(QString::number(w.Picture().Width()) + "x" + QString::number(w.Picture().Height())));
        QCOMPARE(w.Window().History().Steps(), steps);
        QVERIFY(!w.Window().History().CanRedo());
        QCOMPARE(w.Window().StraightenChoices().AspectBox()->currentText(), QString::fromUtf8("真实比例"));
        // The row now tells the estimate the result was sized by.
        QVERIFY(!notice.FixButton().isVisible());
        QVERIFY2(notice.Text().startsWith(QString::fromUtf8("估计比例 0.7")), qPrintable(notice.Text()));
        QVERIFY(w.Window().Modified());
        // One undo goes back to before the first 矫正.
        Undo(w);
        QVERIFY(SamePixels(w.Picture(), WithOutline(photo, AsQuad(page))));
        QVERIFY(!notice.isVisible());
        Redo(w);
        QVERIFY(SamePixels(w.Picture(), Straightened(photo, page, TAspectMode::Camera)));
    }
    TWindowUnderTest again(IMGRECTIFY_PROGRAM, /*keepSettings=*/true);
    QCOMPARE(again.Window().StraightenChoices().Options().sizing.mode, TAspectMode::Camera);
}

void ProportionHintTest::noHintWhereTheEdgesAreRightOrTheChoiceIsNotEdges() {
    const TBitmap photo = CoordinatePicture(320, 240);
    struct TCase {
        const char* name;
        std::array<TPoint, 4> outline;
        TAspectMode mode;
    };
    const TCase cases[] = {
        {"a page seen square on", {{{40, 30}, {250, 30}, {250, 200}, {40, 200}}}, TAspectMode::Edges},
        {"tilted, by the true proportions", TiltedPage(), TAspectMode::Camera},
        {"tilted, snapped to paper", TiltedPage(), TAspectMode::Paper},
    };
    for (const TCase& c : cases) {
        TWindowUnderTest w;
        w.Window().StraightenChoices().ChooseAspect(c.mode);
        w.Window().InstallOpenedPicture(photo);
        DrawOutline(w, c.outline);
        w.Click(kCorrect);
        QVERIFY2(SamePixels(w.Picture(), Straightened(photo, c.outline, c.mode)), c.name);
        QVERIFY2(!w.Window().Notice().FixButton().isVisible(), c.name);
        QVERIFY2(!w.Window().Notice().Text().contains(QString::fromUtf8("可能不对")), c.name);
    }
}

void ProportionHintTest::anotherStepTakesTheHintAway() {
    const TBitmap photo = CoordinatePicture(320, 240);
    TWindowUnderTest w;
    w.Window().InstallOpenedPicture(photo);
    DrawOutline(w, TiltedPage());
    w.Click(kCorrect);
    QVERIFY(w.Window().Notice().FixButton().isVisible());
    const TBitmap result = w.Picture();
    // An outline drawn on the result is a step: the hint no longer speaks of the last one.
    Play(w, "P5,5 M30,30 R30,30");
    QVERIFY(!w.Window().Notice().isVisible());
    QVERIFY(w.Window().History().CanUndo());
    Undo(w);
    QVERIFY(SamePixels(w.Picture(), result));
    QVERIFY(!w.Window().Notice().FixButton().isVisible());
    QCOMPARE(w.Window().StraightenChoices().Options().sizing.mode, TAspectMode::Edges);
}

void ProportionHintTest::estimateFollowsThePictureShown() {
    QTemporaryDir dir;
    const std::string next = dir.filePath("next.bmp").toStdString();
    SavePictureToFile(CoordinatePicture(40, 30), next);
    const TBitmap photo = CoordinatePicture(320, 240);
    TWindowUnderTest w;
    TStraightenChoices& choices = w.Window().StraightenChoices();
    choices.ChooseAspect(TAspectMode::Paper);
    w.Window().InstallOpenedPicture(photo);
    DrawOutline(w, TiltedPage());
    w.Click(kCorrect);
    const QString estimate = w.Window().Notice().Text();
    QVERIFY2(estimate.startsWith(QString::fromUtf8("估计比例 0.7")) && estimate.endsWith(QString::fromUtf8("（ISO A 系列）")),
             qPrintable(estimate));
    QCOMPARE(choices.EstimateText(), estimate);
    QVERIFY(w.Window().Notice().isVisible());
    Undo(w);
    QVERIFY(choices.EstimateText().isEmpty());
    QVERIFY(!w.Window().Notice().isVisible());
    Redo(w);
    QCOMPARE(w.Window().Notice().Text(), estimate);
    QVERIFY(w.Window().Notice().isVisible());
    // Another photo opened: nothing is known of its proportions yet.
    w.Desktop().saveChangesAnswers = {TSaveAnswer::Discard};
    w.Desktop().openAnswers = {next};
    w.Click("打开");
    QCOMPARE(w.Picture().Width(), 40);
    QVERIFY(choices.EstimateText().isEmpty());
    QVERIFY(!w.Window().Notice().isVisible());
}

QTEST_MAIN(ProportionHintTest)
#include "ProportionHintTest.moc"
