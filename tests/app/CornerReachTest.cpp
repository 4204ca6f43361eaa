// Reaching and placing corners on a big picture: keyboard nudging, auto-scroll to a corner
// outside the visible part, the loupe beside the pointer, the outline's pixels at 100%, opening by
// a dropped file, Enter on the buttons and the window's minimum size.
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>

#include "AppTestSupport.h"
#include "app/PictureView.h"
#include "app/Loupe.h"
#include "app/OutlineTool.h"
#include "picture/PictureFiles.h"

using namespace imgrectify;
using namespace imgrectify::testing;

namespace {

QScrollArea* Area(TWindowUnderTest& w) { return w.Window().findChild<QScrollArea*>(); }

void Key(TWindowUnderTest& w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(w.Image(), key, modifiers);
}

}  // namespace

class CornerReachTest : public QObject {
    Q_OBJECT

private slots:
    void arrowsNudgeTheSelectedCorner();
    void autoScrollReachesACornerOutsideTheVisiblePart();
    void loupeMagnifiesBesideThePointer();
    void outlineAtActualSizeIsThePicturesOwnLine();
    void droppedFileOpens();
    void enterPressesTheFocusedButton();
    void minimumSizeKeepsButtonsWholeAndLinksInside();
};

void CornerReachTest::arrowsNudgeTheSelectedCorner() {
    TWindowUnderTest w;
    const TBitmap source = CoordinatePicture(120, 90);
    w.Window().InstallOpenedPicture(source);
    Play(w, "P10,10 M60,50 R60,50 P60,50 R60,50");  // corner 3 picked by a press: selected
    QCOMPARE(w.Window().OutlineTool().Selected(), 3);
    QCOMPARE(QApplication::focusWidget(), w.Image());
    Key(w, Qt::Key_Right);
    Key(w, Qt::Key_Down, Qt::ShiftModifier);
    TQuad expected{10, 10, 60, 10, 61, 60, 10, 50};
    QVERIFY(w.Window().Outline().Quad == expected);
    // The outline in the pixels moved with it, as a drag would.
    QVERIFY(SamePixels(w.Picture(), WithOutline(source, expected)));

    Key(w, Qt::Key_1);
    Key(w, Qt::Key_Left, Qt::ShiftModifier);
    Key(w, Qt::Key_Up);
    expected.X1 = 0, expected.Y1 = 9;
    QVERIFY(w.Window().Outline().Quad == expected);
    // The nudges of one corner are one step: undo takes back both of corner 1's, not corner 3's.
    QTest::keyClick(&w.Window(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(w.Window().Outline().Quad == (TQuad{10, 10, 60, 10, 61, 60, 10, 50}));
    // However many: twenty-five presses are one step, and the steps before them stay.
    Key(w, Qt::Key_2);
    for (int i = 0; i < 25; ++i) Key(w, Qt::Key_Right);
    QCOMPARE(w.Window().Outline().Quad.X2, 85);
    QTest::keyClick(&w.Window(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(w.Window().Outline().Quad == (TQuad{10, 10, 60, 10, 61, 60, 10, 50}));
    QTest::keyClick(&w.Window(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(w.Window().Outline().Quad == (TQuad{10, 10, 60, 10, 60, 50, 10, 50}));

    // Escape deselects: arrows then leave the outline alone.
    Key(w, Qt::Key_Escape);
    QCOMPARE(w.Window().OutlineTool().Selected(), 0);
    const TQuad before = w.Window().Outline().Quad;
    Key(w, Qt::Key_Left);
    QVERIFY(w.Window().Outline().Quad == before);

    // The keys belong to the picture area: on a button they do nothing to the outline.
    Key(w, Qt::Key_2);
    QTest::keyClick(w.Button("打开"), Qt::Key_Left);
    QVERIFY(w.Window().Outline().Quad == before);
}

void CornerReachTest::autoScrollReachesACornerOutsideTheVisiblePart() {
    TWindowUnderTest w;
    w.Window().InstallOpenedPicture(CoordinatePicture(3000, 2000));
    QWidget* viewport = Area(w)->viewport();
    QScrollBar* across = Area(w)->horizontalScrollBar();
    QScrollBar* down = Area(w)->verticalScrollBar();
    // An outline in the visible part; corner 3 is then dragged beyond the bottom-right edge.
    Play(w, "P20,20 M300,150 R300,150 P300,150");
    const QPoint beyond = w.Image()->mapFrom(viewport, QPoint(viewport->width() + 30, viewport->height() + 30));
    w.Move(beyond.x(), beyond.y());
    // Held there, the view scrolls until the picture's far corner is in view.
    QTRY_VERIFY_WITH_TIMEOUT(across->value() == across->maximum() && down->value() == down->maximum(), 60000);
    const QPoint end = w.Image()->mapFrom(viewport, QPoint(viewport->width() - 1, viewport->height() - 1));
    w.Move(end.x(), end.y());
    w.Release(end.x(), end.y());
    const TQuad quad = w.Window().Outline().Quad;
    QCOMPARE(QPoint(quad.X3, quad.Y3), QPoint(2999, 1999));
    QCOMPARE(w.Window().Outline().ActiveCorner, 0);
    QVERIFY(!w.Window().View().AutoScrolling());
    // A corner held beyond the top-left edge scrolls back; its release there stops the scrolling.
    Play(w, QString("P%1,%2").arg(end.x()).arg(end.y()));
    const QPoint outside = w.Image()->mapFrom(viewport, QPoint(-30, -30));
    w.Move(outside.x(), outside.y());
    QVERIFY(w.Window().View().AutoScrolling());
    QTRY_VERIFY(across->value() < across->maximum());
    w.Release(outside.x(), outside.y());
    QVERIFY(!w.Window().View().AutoScrolling());
    const int stopped = across->value();
    QVERIFY(stopped > 0);
}

void CornerReachTest::loupeMagnifiesBesideThePointer() {
    TWindowUnderTest w;
    w.Window().InstallOpenedPicture(CoordinatePicture(600, 400));
    Play(w, "P20,20 M200,120 R200,120");
    const TLoupe* loupe = w.Window().OutlineTool().Loupe();
    QVERIFY(loupe == nullptr || !loupe->isVisible());
    Play(w, "P200,120 M210,125");
    loupe = w.Window().OutlineTool().Loupe();
    QVERIFY(loupe != nullptr && loupe->isVisible());
    // Beside the pointer, never under it.
    const QPoint pointer = w.Image()->mapTo(loupe->parentWidget(), QPoint(210, 125));
    QVERIFY(!loupe->geometry().adjusted(-4, -4, 4, 4).contains(pointer));
    // The corner's pixel is in the loupe's middle, each picture pixel 4 screen pixels wide.
    const QImage shown = const_cast<TLoupe*>(loupe)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto colour = [](int x, int y) { return qRgb((x + 2 * y) & 255, y & 255, x & 255); };
    const int mid = TLoupe::kSide / 2;
    // (The crosshair and the edges cover the corner's own block; its neighbours show.)
    QCOMPARE(shown.pixel(mid + 8, mid + 8), colour(212, 127));   // two pixels right, two down
    QCOMPARE(shown.pixel(mid + 8, mid - 12), colour(212, 122));  // two pixels right, three up
    w.Release(210, 125);
    QVERIFY(!loupe->isVisible());
    // Near the viewport's right and bottom edges it goes to the other side.
    QCOMPARE(TLoupe::PlaceFor({700, 220}, {788, 250}), QPoint(700 - TLoupe::kGap - TLoupe::kSide, 220 - TLoupe::kGap - TLoupe::kSide));
    QCOMPARE(TLoupe::PlaceFor({10, 10}, {788, 250}), QPoint(10 + TLoupe::kGap, 10 + TLoupe::kGap));
    QCOMPARE(LoupeMagnification(1.0 / 8), 4.0);
    QCOMPARE(LoupeMagnification(3.0), 12.0);
}

void CornerReachTest::outlineAtActualSizeIsThePicturesOwnLine() {
    TWindowUnderTest w;
    const TBitmap source = CoordinatePicture(300, 200);
    w.Window().InstallOpenedPicture(source);
    Play(w, "P15,12 M240,170 R240,170 P240,170 M250,150 R250,150 P15,12 M30,40 R30,40");
    const TQuad quad = w.Window().Outline().Quad;
    const TBitmap expected = WithOutline(source, quad);
    QVERIFY(SamePixels(w.Picture(), expected));
    // On screen, every pixel equals the picture with its NOT-XOR line, the corner marks aside.
    const QImage shown = w.Shown();
    int compared = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            bool nearCorner = false;
            for (int i = 1; i <= 4; ++i) {
                nearCorner |= std::abs(x - quad.Corner(i).X) <= 5 && std::abs(y - quad.Corner(i).Y) <= 5;
            }
            if (nearCorner) continue;
            const TRGBQuad c = expected.Pixel(x, y);
            QCOMPARE(shown.pixel(x, y), qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
            ++compared;
        }
    }
    QVERIFY(compared > 59000);
}

void CornerReachTest::droppedFileOpens() {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.bmp"), second = dir.filePath("second.bmp");
    SavePictureToFile(CoordinatePicture(40, 30), first.toStdString());
    SavePictureToFile(CoordinatePicture(50, 20), second.toStdString());
    TWindowUnderTest w;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    const QPoint at(300, 200);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w.Window(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w.Window(), &drop);
    QCOMPARE(w.Picture().Width(), 40);  // the first file of the drop
    QVERIFY(w.Window().windowTitle().endsWith(" - first.bmp"));

    // A file that cannot be opened: the error box, and the window stays as it was.
    QMimeData bad;
    bad.setUrls({QUrl::fromLocalFile(dir.filePath("missing.png"))});
    QDropEvent dropBad(at, Qt::CopyAction, &bad, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enterBad(at, Qt::CopyAction, &bad, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w.Window(), &enterBad);
    QApplication::sendEvent(&w.Window(), &dropBad);
    QCOMPARE(w.Desktop().errors.size(), 1);
    QCOMPARE(w.Picture().Width(), 40);
    // Not a file at all: refused.
    QMimeData web;
    web.setUrls({QUrl("https://example.com/a.png")});
    QDragEnterEvent enterWeb(at, Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w.Window(), &enterWeb);
    QVERIFY(!enterWeb.isAccepted());
}

void CornerReachTest::enterPressesTheFocusedButton() {
    TWindowUnderTest w;
    QTemporaryDir dir;
    const std::string file = dir.filePath("a.bmp").toStdString();
    SavePictureToFile(CoordinatePicture(20, 10), file);
    w.Desktop().openAnswers = {file, file};
    QTest::keyClick(w.Button("打开"), Qt::Key_Return);
    QCOMPARE(w.Picture().Width(), 20);
    QVERIFY(w.Desktop().openAnswers.size() == 1);
    QTest::keyClick(w.Button("打开"), Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(w.Desktop().openAnswers.empty());
}

// The window opens with the links whole, as it always did; narrower, down to its minimum, they
// give way, cut short, and stay inside while the buttons stay whole.
void CornerReachTest::minimumSizeKeepsButtonsWholeAndLinksInside() {
    TWindowUnderTest w;
    QWidget* link = nullptr;
    for (QLabel* label : w.Window().findChildren<QLabel*>()) {
        if (label->cursor().shape() == Qt::PointingHandCursor && label->y() == 9) link = label;
    }
    QVERIFY(link != nullptr);
    QCOMPARE(link->width(), link->sizeHint().width());
    QVERIFY(w.Window().width() > link->mapTo(&w.Window(), QPoint(link->width(), 0)).x());
    w.Window().resize(100, 100);
    QTRY_VERIFY(w.Window().width() >= w.Window().minimumWidth());
    const QSize minimum = w.Window().minimumSize();
    QVERIFY(minimum.width() <= 800);
    QTRY_COMPARE(w.Window().width(), minimum.width());
    QVERIFY(minimum.width() > link->mapTo(&w.Window(), QPoint(link->width(), 0)).x());
    QVERIFY(minimum.width() > w.Button("保存")->mapTo(&w.Window(), QPoint(94, 0)).x());
    QVERIFY(minimum.height() > 74 + w.Window().statusBar()->height());
}

QTEST_MAIN(CornerReachTest)
#include "CornerReachTest.moc"
