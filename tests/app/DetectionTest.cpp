// Page detection in the window: 自动检测 and Ctrl+D propose the outline off the user-interface
// thread, "打开后自动检测" runs it after Open, and corners snap onto page corners when asked.
#include <QAbstractButton>
#include <QComboBox>
#include <QTemporaryDir>
#include <cmath>

#include "AppTestSupport.h"
#include "PageScene.h"
#include "app/PageDetection.h"
#include "app/Settings.h"
#include "app/StatusStrip.h"
#include "app/StraightenChoices.h"
#include "detect/DetectPage.h"
#include "detect/DetectedCorners.h"
#include "engine/StraightenRegion.h"
#include "picture/PictureFiles.h"

using namespace imgrectify;
using namespace imgrectify::testing;

namespace {

TPageScene Scene() { return MakePageScene({.width = 900, .height = 700, .seed = 3}); }

double Distance(TPoint corner, TPagePoint truth) { return std::hypot(corner.X - truth.X, corner.Y - truth.Y); }

// Distance from corner to the nearest of the page's corners (a turned page's first corner need
// not be the top-left one).
double DistanceToPage(TPoint corner, const TPageScene& scene) {
    double nearest = 1e9;
    for (const TPagePoint& truth : scene.corners) nearest = std::min(nearest, Distance(corner, truth));
    return nearest;
}

// The window large enough to show the whole 900 x 700 photo at 100%, as the mouse needs.
void ShowWholePhoto(TWindowUnderTest& w, const TBitmap& photo) {
    w.Window().resize(1300, 1100);
    w.Window().InstallOpenedPicture(photo);
    QCoreApplication::processEvents();
}

QPoint Near(TPagePoint p, int dx, int dy) {
    return {static_cast<int>(std::lround(p.X)) + dx, static_cast<int>(std::lround(p.Y)) + dy};
}

// Drags an outline whose first corner ends at `first` by a corner drag ending with `modifiers`.
void OutlineWithFirstCornerAt(TWindowUnderTest& w, QPoint first, Qt::KeyboardModifiers modifiers) {
    const QPoint start = first + QPoint(20, 20);
    w.Press(start.x(), start.y());
    w.Move(start.x() + 300, start.y() + 300);
    w.Release(start.x() + 300, start.y() + 300);
    w.Press(start.x(), start.y());
    w.Move(first.x(), first.y());
    QTest::mouseRelease(w.Image(), Qt::LeftButton, modifiers, first);
}

}  // namespace

class DetectionTest : public QObject {
    Q_OBJECT

private slots:
    void ctrlDProposesThePageOutlineAsIfDrawn();
    void noPageLeavesTheOutlineAndSaysSo();
    void detectAfterOpenIsOffOnAFirstRunAndRemembered();
    void snappingPullsADraggedCornerOntoThePageCorner();
    void shiftNudgeSnapsToo();
    void correctWhileDetectingLeavesTheAnswerOut();
    void answerForAnotherPictureIsDropped();
    void correctTakesTheDetectedCornersAsTheCommandLineDoes();
};

void DetectionTest::ctrlDProposesThePageOutlineAsIfDrawn() {
    TWindowUnderTest w;
    const TPageScene scene = Scene();
    ShowWholePhoto(w, scene.picture);
    QTest::keyClick(&w.Window(), Qt::Key_D, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(w.Window().Outline().QuadShown, 20000);
    QVERIFY(!w.Window().Detection().Running());
    QVERIFY(!w.Window().StatusStrip().ProgressShown());
    const TQuad quad = w.Window().Outline().Quad;
    for (int i = 1; i <= 4; ++i) QVERIFY2(DistanceToPage(quad.Corner(i), scene) <= 1.5, qPrintable(QString::number(i)));
    // Drawn into the picture as a drag draws it, and its corners can be dragged like a drawn one's.
    QVERIFY(SamePixels(w.Picture(), WithOutline(scene.picture, quad)));
    const TPoint c3 = quad.Corner(3);
    w.Press(c3.X, c3.Y);
    w.Move(c3.X - 15, c3.Y - 10);
    w.Release(c3.X - 15, c3.Y - 10);
    QCOMPARE(w.Window().Outline().Quad.Corner(3), (TPoint{c3.X - 15, c3.Y - 10}));
    // The button in the status strip does the same.
    w.Window().InstallOpenedPicture(scene.picture);
    QVERIFY(!w.Window().Outline().QuadShown);
    QTest::mouseClick(&w.Window().DetectButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.Window().Outline().QuadShown, 20000);
    QCOMPARE(w.Window().Outline().Quad, quad);
}

void DetectionTest::noPageLeavesTheOutlineAndSaysSo() {
    TWindowUnderTest w;
    const TBitmap wall = BlankWallScene(600, 400, 2);
    w.Window().InstallOpenedPicture(wall);
    Play(w, "P10,10 M100,80 R100,80");
    const TOutlineState before = w.Window().Outline();
    QTest::keyClick(&w.Window(), Qt::Key_D, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(w.Window().StatusStrip().currentMessage(), QString::fromUtf8("未找到页面"), 20000);
    QCOMPARE(w.Window().Outline().Quad, before.Quad);
    QVERIFY(w.Window().Outline().QuadShown);
    QVERIFY(w.Desktop().errors.isEmpty());
}

void DetectionTest::detectAfterOpenIsOffOnAFirstRunAndRemembered() {
    QTemporaryDir dir;
    const std::string file = dir.filePath("page.png").toStdString();
    SavePictureToFile(Scene().picture, file);
    {
        TWindowUnderTest first;
        QVERIFY(!first.Window().DetectAfterOpenBox().isChecked());
        QVERIFY(!first.Window().SnappingBox().isChecked());
        first.Desktop().openAnswers.push_back(file);
        first.Click("打开");
        // Nothing under way, so no outline can come.
        QVERIFY(!first.Window().Detection().Running());
        QVERIFY(!first.Window().Outline().QuadShown);
        QVERIFY(!TSettings().DetectAfterOpen());
        first.Window().DetectAfterOpenBox().trigger();
    }
    TWindowUnderTest second(IMGRECTIFY_PROGRAM, true);
    QVERIFY(second.Window().DetectAfterOpenBox().isChecked());
    second.Desktop().openAnswers.push_back(file);
    second.Click("打开");
    QTRY_VERIFY_WITH_TIMEOUT(second.Window().Outline().QuadShown, 20000);
}

void DetectionTest::snappingPullsADraggedCornerOntoThePageCorner() {
    const TPageScene scene = Scene();
    const QPoint off = Near(scene.corners[0], 6, 5);  // about 8 screen pixels off at 100%
    const QPoint truth = Near(scene.corners[0], 0, 0);
    struct TCase {
        const char* name;
        bool snapping;
        Qt::KeyboardModifiers held;
        QPoint expected;
    };
    const TCase cases[] = {
        {"snapping off (a first run)", false, Qt::NoModifier, off},
        {"snapping on", true, Qt::NoModifier, truth},
        {"snapping on, Alt held", true, Qt::AltModifier, off},
    };
    for (const TCase& c : cases) {
        TWindowUnderTest w;
        ShowWholePhoto(w, scene.picture);
        if (c.snapping) w.Window().SnappingBox().trigger();
        OutlineWithFirstCornerAt(w, off, c.held);
        const TPoint corner = w.Window().Outline().Quad.Corner(1);
        QVERIFY2(std::abs(corner.X - c.expected.x()) <= 1 && std::abs(corner.Y - c.expected.y()) <= 1,
                 qPrintable(QString("%1: corner at %2,%3").arg(c.name).arg(corner.X).arg(corner.Y)));
        QVERIFY2(SamePixels(w.Picture(), WithOutline(scene.picture, w.Window().Outline().Quad)), c.name);
    }
    // On a plain desk nothing is near the frame's corner: the corner stays where it was dropped;
    // and undo takes a snapped drag back in one step.
    TSceneRecipe plain;
    plain.plainDesk = true;
    plain.width = 900;
    plain.height = 700;
    const TPageScene plainScene = MakePageScene(plain);
    TWindowUnderTest w;
    ShowWholePhoto(w, plainScene.picture);
    w.Window().SnappingBox().trigger();
    OutlineWithFirstCornerAt(w, QPoint(8, 8), Qt::NoModifier);
    QCOMPARE(w.Window().Outline().Quad.Corner(1), (TPoint{8, 8}));

    TWindowUnderTest u;
    ShowWholePhoto(u, plainScene.picture);
    u.Window().SnappingBox().trigger();
    const QPoint dropped = Near(plainScene.corners[0], 6, 5);
    OutlineWithFirstCornerAt(u, dropped, Qt::NoModifier);
    QVERIFY(Distance(u.Window().Outline().Quad.Corner(1), plainScene.corners[0]) <= 1.5);
    QTest::keyClick(&u.Window(), Qt::Key_Z, Qt::ControlModifier);
    const QPoint start = dropped + QPoint(20, 20);  // where the drag of corner 1 began
    QCOMPARE(u.Window().Outline().Quad.Corner(1), (TPoint{start.x(), start.y()}));
}

void DetectionTest::shiftNudgeSnapsToo() {
    const TPageScene scene = Scene();
    TWindowUnderTest w;
    ShowWholePhoto(w, scene.picture);
    w.Window().SnappingBox().trigger();
    // Corner 1 dropped 14 pixels right of the page corner with Alt (no snap), then Shift+Left
    // moves it 10 to the left, 4 off, and it snaps.
    OutlineWithFirstCornerAt(w, Near(scene.corners[0], 14, 0), Qt::AltModifier);
    w.Image()->setFocus();
    QTest::keyClick(w.Image(), Qt::Key_1);
    QTest::keyClick(w.Image(), Qt::Key_Left, Qt::ShiftModifier);
    const TPoint corner = w.Window().Outline().Quad.Corner(1);
    QVERIFY(Distance(corner, scene.corners[0]) <= 1.5);
}

// 矫正 pressed while detection runs: the straightening (a large result, so that it outlasts the
// detection) runs in a nested event loop, where the answer for the old picture would land.
void DetectionTest::correctWhileDetectingLeavesTheAnswerOut() {
    TWindowUnderTest w;
    const TPageScene scene = Scene();
    ShowWholePhoto(w, scene.picture);
    // The size selector's last entries ask for a ratio, then a size.
    QStringList answers{"1:1", "6000x6000"};
    w.Window().StraightenChoices().ask = [&answers](const QString&, const QString&, const QString&,
                                                   const TStraightenChoices::TCheck&) {
        return std::optional<QString>(answers.takeFirst());
    };
    QComboBox* sizes = w.Window().StraightenChoices().AspectBox();
    sizes->setFocus();
    while (sizes->currentIndex() < sizes->count() - 1) QTest::keyClick(sizes, Qt::Key_Down);
    Play(w, "P100,100 M700,500 R700,500");
    const TQuad drawn = w.Window().Outline().Quad;
    QTest::keyClick(&w.Window(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(w.Window().Detection().Running());
    w.Click("矫正");
    QCOMPARE(w.Picture().Width(), 6000);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Window().Detection().Running(), 20000);
    QCoreApplication::processEvents();
    QVERIFY(!w.Window().Outline().QuadShown);
    QVERIFY(!w.Window().StatusStrip().ProgressShown());
    // One step back is the picture as it was before 矫正, with the drawn outline.
    QTest::keyClick(&w.Window(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.Window().Outline().Quad, drawn);
    QVERIFY(SamePixels(w.Picture(), WithOutline(scene.picture, drawn)));
}

// Detection started on a corrected picture, then undone before the answer comes: the outline it
// found belongs to a picture no longer shown.
void DetectionTest::answerForAnotherPictureIsDropped() {
    TWindowUnderTest w;
    const TPageScene scene = Scene();
    ShowWholePhoto(w, scene.picture);
    Play(w, "P0,0 M899,699 R899,699");
    const TQuad drawn = w.Window().Outline().Quad;
    w.Click("矫正");
    QTest::keyClick(&w.Window(), Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(&w.Window(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Window().Detection().Running(), 20000);
    QCoreApplication::processEvents();
    // Neither an outline nor "no page found" reaches the photo shown again.
    QCOMPARE(w.Window().Outline().Quad, drawn);
    QVERIFY(SamePixels(w.Picture(), WithOutline(scene.picture, drawn)));
    QVERIFY(w.Window().StatusStrip().currentMessage() != QString::fromUtf8("未找到页面"));
    // Redone, the same detection answers there, one way or the other.
    QTest::keyClick(&w.Window(), Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(&w.Window(), Qt::Key_D, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(w.Window().Outline().QuadShown ||
                                 w.Window().StatusStrip().currentMessage() == QString::fromUtf8("未找到页面"),
                             20000);
}

// With a smooth filter the detected page straightens from its decimal corners, as on the command
// line, not from the whole pixels the outline shows.
void DetectionTest::correctTakesTheDetectedCornersAsTheCommandLineDoes() {
    TWindowUnderTest w;
    const TPageScene scene = Scene();
    ShowWholePhoto(w, scene.picture);
    QComboBox* filters = w.Window().StraightenChoices().FilterBox();
    filters->setFocus();
    while (filters->currentText() != "Lanczos") QTest::keyClick(filters, Qt::Key_Down);
    QTest::keyClick(&w.Window(), Qt::Key_D, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(w.Window().Outline().QuadShown, 20000);
    w.Click("矫正");
    const std::optional<TPageOutline> outline = DetectPage(scene.picture);
    QVERIFY(outline.has_value());
    TBitmap expected;
    expected.SetPixelFormat(TPixelFormat::pf24bit);
    StraightenRegion(scene.picture, CornersToStraighten(WholePixelCorners(*outline), *outline, TResampleFilter::Lanczos),
                     expected, TCornerOrder::Sort, {TResampleFilter::Lanczos, {}});
    QVERIFY(SamePixels(w.Picture(), expected));
}

QTEST_MAIN(DetectionTest)
#include "DetectionTest.moc"
