// The outline editor driven with real mouse events on the window: every row is a sequence of
// events with the state, corners and picture bytes it must leave behind.
#include "AppTestSupport.h"
#include "app/QuadOutline.h"

using namespace imgrectify;
using namespace imgrectify::testing;

// Plays scripted mouse events on a real window and compares the outline state, the four corners
// and the picture's pixels with what they must be afterwards. The table rows carry an event string
// and the expected result, and one test body plays them all from the same starting state. The
// remaining tests press and move directly where they need a check between events: line colours,
// the double click and the cursor's shape near a corner. Pixels are compared as well as state
// because the outline is drawn into the picture itself, so a stale line would show up there.
Q_DECLARE_METATYPE(imgrectify::TQuad)

namespace {

// Each arg call fills the lowest marker still left, so the order of the calls must follow the
// corners.
QString Text(const TQuad& q) {
    return QString("(%1,%2) (%3,%4) (%5,%6) (%7,%8)")
        .arg(q.X1).arg(q.Y1).arg(q.X2).arg(q.Y2).arg(q.X3).arg(q.Y3).arg(q.X4).arg(q.Y4);
}

// Corner 1 is where the drag began and corner 3 is the pointer; corners 2 and 4 follow from them.
// Nothing is sorted, so Rect(40, 35, 10, 12) is (40,35) (10,35) (10,12) (40,12).
TQuad Rect(int x1, int y1, int x3, int y3) { return {x1, y1, x3, y1, x3, y3, x1, y3}; }
TQuad Point(int x, int y) { return {x, y, x, y, x, y, x, y}; }

}  // namespace

class OutlineEditorTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with stateTable by the _data suffix and runs the body once per row.
    void stateTable_data();
    void stateTable();
    void outlineIsRedAndNotXor();
    void doubleClickIsTwoPresses();
    void cursorRule();
    void cursorAfterOpenStillFindsStoredCorners();
};

void OutlineEditorTest::stateTable_data() {
    // Names and types must match the QFETCH calls in stateTable, and each row streams its values
    // in this order. In the events P, M and R are press, move and release; a second letter R or M
    // names the right or middle button.
    QTest::addColumn<QString>("events");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("dragging");
    // 1 to 4 is the corner being held, 0 is none.
    QTest::addColumn<int>("activeCorner");
    QTest::addColumn<TQuad>("quad");

    // Idle
    QTest::newRow("idle move changes nothing") << "M20,20" << false << false << 0 << Point(1, 1);
    QTest::newRow("idle release changes nothing") << "R20,20" << false << false << 0 << Point(1, 1);
    QTest::newRow("press starts a drag, draws nothing") << "P10,10" << false << true << 0 << Point(10, 10);
    // Dragging
    QTest::newRow("drag follows the pointer") << "P10,10 M30,25" << false << true << 0 << Rect(10, 10, 30, 25);
    // Rectangles left behind by the earlier moves would fail the pixel comparison, not the corner
    // check.
    QTest::newRow("drag leaves only its last rectangle")
        << "P10,10 M30,25 M55,45 M20,15 M40,30" << false << true << 0 << Rect(10, 10, 40, 30);
    // (A release elsewhere than the last move comes after a move there: Qt reports the motion.)
    QTest::newRow("release ends the drag")
        << "P10,10 M30,25 R30,25" << true << false << 0 << Rect(10, 10, 30, 25);
    QTest::newRow("drag from bottom-right to top-left")
        << "P40,35 M10,12 R10,12" << true << false << 0 << Rect(40, 35, 10, 12);
    // The picture is 60 by 50, so -7 and 80 both lie outside it and must be stored uncut.
    QTest::newRow("drag beyond the picture keeps outside coordinates")
        << "P10,10 M-7,80 R-7,80" << true << false << 0 << Rect(10, 10, -7, 80);
    QTest::newRow("click without movement: coinciding corners")
        << "P10,10 R10,10" << true << false << 0 << Point(10, 10);
    QTest::newRow("right button drags like the left")
        << "PR10,10 M30,25 RR30,25" << true << false << 0 << Rect(10, 10, 30, 25);
    QTest::newRow("middle button pans the view and makes no outline")
        << "PM10,10 M30,25 RM30,25" << false << false << 0 << Point(1, 1);
    // The old rectangle has to leave the pixels, and all four corners collapse onto the new press
    // point.
    QTest::newRow("second button during a drag erases and restarts")
        << "P10,10 M30,25 PR40,35" << false << true << 0 << Point(40, 35);
    QTest::newRow("restarted drag goes on and ends at the first release")
        << "P10,10 M30,25 PR40,35 M52,45 RR52,45" << true << false << 0 << Rect(40, 35, 52, 45);
    QTest::newRow("releasing the other button later changes nothing")
        << "P10,10 M30,25 PR40,35 M52,45 RR52,45 R52,45" << true << false << 0 << Rect(40, 35, 52, 45);
    // Shown
    QTest::newRow("move over a shown outline without a corner changes nothing")
        << "P10,10 M30,25 R30,25 M12,30 M31,26" << true << false << 0 << Rect(10, 10, 30, 25);
    // (37,30) is 7 right of and 5 below corner 3, about 8.6 away. The press only takes hold: the
    // corner does not jump to the pointer.
    QTest::newRow("press near a corner picks it up")
        << "P10,10 M30,25 R30,25 P37,30" << true << false << 3 << Rect(10, 10, 30, 25);
    // 6 right and 8 below corner 3 is exactly 10, so the reach is strictly less than 10.
    // Dismissing hides the outline but keeps its corners.
    QTest::newRow("press exactly 10 pixels away dismisses the outline")
        << "P10,10 M30,25 R30,25 P36,33" << false << false << 0 << Rect(10, 10, 30, 25);
    QTest::newRow("after dismissing, the next press starts a new outline")
        << "P10,10 M30,25 R30,25 P45,5 P50,40" << false << true << 0 << Point(50, 40);
    QTest::newRow("the right button picks up a corner too")
        << "P10,10 M30,25 R30,25 PR11,9" << true << false << 1 << Rect(10, 10, 30, 25);
    QTest::newRow("the middle button pans past a shown outline")
        << "P10,10 M30,25 R30,25 PM45,5 M50,40 RM50,40" << true << false << 0 << Rect(10, 10, 30, 25);
    // Moving i
    QTest::newRow("a held corner follows the pointer")
        << "P10,10 M30,25 R30,25 P30,25 M50,45" << true << false << 3
        << TQuad{10, 10, 30, 10, 50, 45, 10, 25};
    QTest::newRow("release drops the corner")
        << "P10,10 M30,25 R30,25 P30,10 M45,3 R45,3" << true << false << 0
        << TQuad{10, 10, 45, 3, 30, 25, 10, 25};
    // Only the drawing is cut; the stored corner stays at -20, 70.
    QTest::newRow("a corner pulled outside is cut at the picture's edge")
        << "P10,10 M30,25 R30,25 P10,25 M-20,70 R-20,70" << true << false << 0
        << TQuad{10, 10, 30, 10, 30, 25, -20, 70};
    // All four corners start at 20, 20. The first pick takes corner 1 away to 5, 5, so the next
    // press at 20, 20 finds corner 2 as the lowest one left.
    QTest::newRow("coinciding corners are picked up lowest first")
        << "P20,20 R20,20 P21,21 M5,5 R5,5 P20,20" << true << false << 2
        << TQuad{5, 5, 20, 20, 20, 20, 20, 20};
    QTest::newRow("then corner 3, then corner 4")
        << "P20,20 R20,20 P20,20 M5,5 R5,5 P20,20 M55,5 R55,5 P20,20 M55,45 R55,45 P20,20"
        << true << false << 4 << TQuad{5, 5, 55, 5, 55, 45, 20, 20};
    QTest::newRow("a second button while moving a corner picks it up again")
        << "P10,10 M30,25 R30,25 P30,25 M40,30 PR40,30" << true << false << 3
        << TQuad{10, 10, 30, 10, 40, 30, 10, 25};
    // The left button is still down at the last move, yet the corner stays at 40, 30.
    QTest::newRow("releasing one of two buttons drops the corner")
        << "P10,10 M30,25 R30,25 P30,25 M40,30 PR40,30 RR40,30 M45,45" << true << false << 0
        << TQuad{10, 10, 30, 10, 40, 30, 10, 25};
}

void OutlineEditorTest::stateTable() {
    QFETCH(QString, events);
    QFETCH(bool, shown);
    QFETCH(bool, dragging);
    QFETCH(int, activeCorner);
    QFETCH(TQuad, quad);

    TWindowUnderTest w;
    const TBitmap pristine = CoordinatePicture(60, 50);
    w.Window().InstallOpenedPicture(pristine);
    // Open marks "no outline" (X1 = -1); the table starts from Idle with all corners at 1, 1
    // instead: a click there, then a press that dismisses it. (QTest reads a point 0, 0 as "the
    // widget's centre".)
    Play(w, "P1,1 R1,1 P55,45 R55,45");
    // Dismissing kept the clicked point, which is why the idle rows expect Point(1, 1).
    QVERIFY(w.Window().Outline().Quad == Point(1, 1));
    QVERIFY(!w.Window().Outline().QuadShown && !w.Window().Outline().QuadDragging);
    QVERIFY(SamePixels(w.Picture(), pristine));

    Play(w, events);
    const TOutlineState& s = w.Window().Outline();
    QCOMPARE(s.QuadShown, shown);
    QCOMPARE(s.QuadDragging, dragging);
    QCOMPARE(s.ActiveCorner, activeCorner);
    // The message spells out both quads, so a failing row shows which corner is off.
    QVERIFY2(s.Quad == quad, qPrintable(Text(s.Quad) + " instead of " + Text(quad)));
    // The outline is in the pixels exactly while it is shown or dragged, and only once.
    const TBitmap expected = shown || dragging ? WithOutline(pristine, quad) : pristine;
    QVERIFY(SamePixels(w.Picture(), expected));
}

// On white, each line pixel turns red (NOT of red XOR white keeps red, clears green and blue);
// on black, cyan. Every pixel of an axis-aligned rectangle's edge is covered exactly once.
void OutlineEditorTest::outlineIsRedAndNotXor() {
    // White alone could not tell this from a plain red line; on black a plain red line would stay
    // red.
    for (uint8_t background : {uint8_t{255}, uint8_t{0}}) {
        TWindowUnderTest w;
        TBitmap picture(40, 30, TPixelFormat::pf24bit);
        for (int y = 0; y < 30; ++y) std::memset(picture.ScanLine(y), background, picture.Stride());
        w.Window().InstallOpenedPicture(picture);
        w.Press(5, 4);
        w.Move(20, 14);
        // The channels come blue first, so {0, 0, 255, 0} is red and {255, 255, 0, 0} is cyan.
        const TRGBQuad line = background == 255 ? TRGBQuad{0, 0, 255, 0} : TRGBQuad{255, 255, 0, 0};
        const TRGBQuad plain{background, background, background, 0};
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                // Both ends count: x from 5 to 20, y from 4 to 14. A corner pixel belongs to two
                // edges, and inverting it twice would bring the background back.
                const bool onEdge = (x >= 5 && x <= 20 && (y == 4 || y == 14)) ||
                                    (y >= 4 && y <= 14 && (x == 5 || x == 20));
                QVERIFY2(w.Picture().Pixel(x, y) == (onEdge ? line : plain),
                         qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
            }
        }
        w.Release(20, 14);
        w.Press(35, 25);  // off the corners: erased
        QVERIFY(SamePixels(w.Picture(), picture));
    }
}

void OutlineEditorTest::doubleClickIsTwoPresses() {
    TWindowUnderTest w;
    const TBitmap pristine = CoordinatePicture(60, 50);
    w.Window().InstallOpenedPicture(pristine);
    Play(w, "P10,10 M30,25 R30,25");
    // First press off the corners dismisses the outline, the second starts a new one.
    QTest::mouseDClick(w.Image(), Qt::LeftButton, Qt::NoModifier, QPoint(45, 40));
    const TOutlineState& s = w.Window().Outline();
    // The second press was released without a move, so it ends as a shown outline with coinciding
    // corners.
    QVERIFY(s.QuadShown && !s.QuadDragging);
    QVERIFY2(s.Quad == Point(45, 40), qPrintable(Text(s.Quad)));
    // An outline is shown, but one whose corners coincide changes no pixel.
    QVERIFY(SamePixels(w.Picture(), pristine));
}

void OutlineEditorTest::cursorRule() {
    TWindowUnderTest w;
    w.Window().InstallOpenedPicture(CoordinatePicture(80, 60));
    auto cursor = [&] { return w.Image()->cursor().shape(); };
    w.Press(20, 20);
    w.Move(50, 40);
    QCOMPARE(cursor(), Qt::CrossCursor);  // the dragged corner is under the pointer
    w.Release(50, 40);
    w.Move(56, 48);  // 6 right, 8 below corner 3: exactly 10 away
    QCOMPARE(cursor(), Qt::ArrowCursor);
    // One pixel nearer: 6 and 7 give about 9.2, inside the reach.
    w.Move(56, 47);
    QCOMPARE(cursor(), Qt::CrossCursor);
    // The nearest corners are about 18 away.
    w.Move(35, 30);
    QCOMPARE(cursor(), Qt::ArrowCursor);
    w.Move(48, 22);  // near corner 2
    QCOMPARE(cursor(), Qt::CrossCursor);
    w.Press(70, 5);  // dismissed; its corners still count
    w.Release(70, 5);
    // One pixel off corner 4 at 20, 40 in each direction, though the outline is no longer shown.
    w.Move(21, 41);
    QCOMPARE(cursor(), Qt::CrossCursor);
}

void OutlineEditorTest::cursorAfterOpenStillFindsStoredCorners() {
    TWindowUnderTest w;
    w.Window().InstallOpenedPicture(CoordinatePicture(80, 60));
    w.Press(20, 20);
    w.Move(50, 40);
    w.Release(50, 40);
    w.Window().InstallOpenedPicture(CoordinatePicture(80, 60));
    // Opening overwrites only X1, leaving (-1,20) (50,20) (50,40) (20,40) for the cursor to find.
    QCOMPARE(w.Window().Outline().Quad.X1, -1);
    w.Move(52, 38);  // corner 3 of the forgotten outline
    QCOMPARE(w.Image()->cursor().shape(), Qt::CrossCursor);
    // 4 pixels from the changed corner 1; from its old place at 20, 20 it would be 17 and give the
    // arrow.
    w.Move(3, 20);  // corner 1 is now at x = -1, y = 20
    QCOMPARE(w.Image()->cursor().shape(), Qt::CrossCursor);
    // The nearest stored corner, 4 at 20, 40, is about 14 away.
    w.Move(30, 30);
    QCOMPARE(w.Image()->cursor().shape(), Qt::ArrowCursor);
}

QTEST_MAIN(OutlineEditorTest)
#include "OutlineEditorTest.moc"
