// The zoomable picture view: where a press lands at each zoom, corner hits in screen pixels, fit
// and actual size, zoom about the pointer, what the zoomed view paints, the status strip, and
// the zoom remembered between runs.
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>
#include <vector>

#include "AppTestSupport.h"
#include "app/PictureView.h"
#include "app/Settings.h"
#include "app/StatusStrip.h"
#include "app/ViewMapping.h"
#include "app/ZoomSteps.h"

using namespace imgrectify;
using namespace imgrectify::testing;

namespace {

QRgb ColourOf(const TBitmap& picture, int x, int y) {
    const TRGBQuad c = picture.Pixel(x, y);
    return qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

QScrollArea* Area(TWindowUnderTest& w) { return w.Window().findChild<QScrollArea*>(); }

}  // namespace

class ViewTest : public QObject {
    Q_OBJECT

private slots:
    void pressLandsOnThePixelShownUnderIt_data();
    void pressLandsOnThePixelShownUnderIt();
    void cornerHitRadiusIsTenScreenPixels_data();
    void cornerHitRadiusIsTenScreenPixels();
    void fitAndActualSizeKeys();
    void zoomKeepsThePointUnderThePointer();
    void touchpadStepsAddUpToZoomAndScroll();
    void zoomedOutlineIsOneScreenPixelWide();
    void pictureIsCentredUnlessAtActualSize();
    void statusStripShowsSizeZoomAndPointer();
    void zoomIsRememberedAndAFirstRunShowsActualSize();
    void zoomSteps();
};

void ViewTest::pressLandsOnThePixelShownUnderIt_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("view");
    QTest::addColumn<QPoint>("pixel");
    // View pixel v shows picture pixel floor((v + 0.5) / zoom).
    QTest::newRow("1/8") << 1.0 / 8 << QPoint(13, 7) << QPoint(108, 60);
    QTest::newRow("1/3") << 1.0 / 3 << QPoint(40, 22) << QPoint(121, 67);
    QTest::newRow("1") << 1.0 << QPoint(40, 22) << QPoint(40, 22);
    QTest::newRow("3") << 3.0 << QPoint(40, 22) << QPoint(13, 7);
    QTest::newRow("3, last view pixel of a picture pixel") << 3.0 << QPoint(41, 23) << QPoint(13, 7);
    QTest::newRow("3, first view pixel of the next") << 3.0 << QPoint(42, 24) << QPoint(14, 8);
    QTest::newRow("8") << 8.0 << QPoint(47, 48) << QPoint(5, 6);
}

void ViewTest::pressLandsOnThePixelShownUnderIt() {
    QFETCH(double, zoom);
    QFETCH(QPoint, view);
    QFETCH(QPoint, pixel);
    TWindowUnderTest w;
    const TBitmap picture = CoordinatePicture(400, 300);
    w.Window().InstallOpenedPicture(picture);
    w.Window().View().ZoomAbout(zoom, {0, 0});
    QCOMPARE(w.Image()->size(), QSize(qRound(400 * zoom), qRound(300 * zoom)));
    w.Press(view.x(), view.y());
    w.Release(view.x(), view.y());
    const TOutlineState& s = w.Window().Outline();
    QCOMPARE(QPoint(s.Quad.X1, s.Quad.Y1), pixel);
    if (zoom >= 1) {
        // Zoomed in, the view pixel shows exactly that picture pixel (the corner marks aside).
        w.Press(view.x() + 60, view.y() + 60);  // off the corners: the outline goes
        w.Release(view.x() + 60, view.y() + 60);
        QCOMPARE(w.Shown().pixel(view), ColourOf(picture, pixel.x(), pixel.y()));
    }
}

void ViewTest::cornerHitRadiusIsTenScreenPixels_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("onCorner");
    for (double zoom : {1.0 / 3, 1.0, 3.0}) {
        const QString z = QString::number(zoom);
        QTest::newRow(qPrintable(z + ": 9 pixels right")) << zoom << QPoint(9, 0) << true;
        QTest::newRow(qPrintable(z + ": 6 right, 8 down is 10")) << zoom << QPoint(6, 8) << false;
        QTest::newRow(qPrintable(z + ": 7 left, 7 up")) << zoom << QPoint(-7, -7) << true;
    }
}

void ViewTest::cornerHitRadiusIsTenScreenPixels() {
    QFETCH(double, zoom);
    QFETCH(QPoint, offset);
    QFETCH(bool, onCorner);
    TWindowUnderTest w;
    w.Window().InstallOpenedPicture(CoordinatePicture(300, 300));
    w.Window().View().ZoomAbout(zoom, {0, 0});
    // Corner 1 near picture pixel (30, 30); corner 3 far away.
    const TViewMapping mapping(zoom);
    const QPoint near1 = mapping.Anchor({30, 30}).toPoint();
    const QPoint near3 = mapping.Anchor({90, 90}).toPoint();
    Play(w, QString("P%1,%2 M%3,%4 R%3,%4").arg(near1.x()).arg(near1.y()).arg(near3.x()).arg(near3.y()));
    const TQuad quad = w.Window().Outline().Quad;
    QCOMPARE(QPoint(quad.X1, quad.Y1), mapping.ToPicture(near1));

    // Offsets in screen pixels from the view pixel where corner 1 is drawn.
    const QPointF anchor = mapping.Anchor(quad.Corner(1));
    QCOMPARE(anchor, QPointF(std::round(anchor.x()), std::round(anchor.y())));
    const QPoint at = anchor.toPoint() + offset;
    w.Press(at.x(), at.y());
    QCOMPARE(w.Window().Outline().ActiveCorner, onCorner ? 1 : 0);
    QCOMPARE(w.Window().Outline().QuadShown, onCorner);
    w.Release(at.x(), at.y());
}

void ViewTest::fitAndActualSizeKeys() {
    TWindowUnderTest w;
    QWidget* viewport = Area(w)->viewport();
    w.Window().InstallOpenedPicture(CoordinatePicture(3000, 2000));
    QCOMPARE(w.Image()->size(), QSize(3000, 2000));

    QTest::keyClick(&w.Window(), Qt::Key_0, Qt::ControlModifier);
    const QSize fitted = w.Image()->size();
    QVERIFY(w.Window().View().Fitted());
    // Whole, and touching the area on one side.
    QVERIFY(fitted.width() <= viewport->width() && fitted.height() <= viewport->height());
    QVERIFY(fitted.width() >= viewport->width() - 1 || fitted.height() >= viewport->height() - 1);
    QCOMPARE(Area(w)->verticalScrollBar()->maximum(), 0);

    // A fitted view follows the window's size.
    w.Window().resize(w.Window().width() + 200, w.Window().height() + 150);
    QTRY_VERIFY(w.Image()->height() > fitted.height());

    QTest::keyClick(&w.Window(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(w.Window().View().Zoom(), 1.0);
    QCOMPARE(w.Image()->size(), QSize(3000, 2000));

    // A small picture is never blown up by fitting.
    w.Window().InstallOpenedPicture(CoordinatePicture(50, 40));
    QTest::keyClick(&w.Window(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(w.Window().View().Zoom(), 1.0);
    QCOMPARE(w.Image()->size(), QSize(50, 40));
}

void ViewTest::zoomKeepsThePointUnderThePointer() {
    TWindowUnderTest w;
    w.Window().InstallOpenedPicture(CoordinatePicture(3000, 2000));
    QWidget* viewport = Area(w)->viewport();
    const QPoint anchor(300, 100);
    const QPointF before = w.Image()->Mapping().ToPictureF(w.Image()->mapFrom(viewport, anchor));
    w.Window().View().ZoomAbout(3.0, anchor);
    const QPointF after = w.Image()->Mapping().ToPictureF(w.Image()->mapFrom(viewport, anchor));
    QVERIFY2(std::abs(after.x() - before.x()) < 0.5 && std::abs(after.y() - before.y()) < 0.5,
             qPrintable(QString("%1,%2 -> %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));

    // Ctrl+wheel over the picture zooms in one step about the pointer.
    const QPoint pointer(200, 120);
    const QPointF under = w.Image()->Mapping().ToPictureF(w.Image()->mapFrom(viewport, pointer));
    QWheelEvent wheel(pointer, viewport->mapToGlobal(pointer), {}, QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    QCOMPARE(w.Window().View().Zoom(), ZoomIn(3.0));
    const QPointF now = w.Image()->Mapping().ToPictureF(w.Image()->mapFrom(viewport, pointer));
    QVERIFY(std::abs(now.x() - under.x()) < 0.5 && std::abs(now.y() - under.y()) < 0.5);
}

void ViewTest::touchpadStepsAddUpToZoomAndScroll() {
    TWindowUnderTest w;
    w.Window().InstallOpenedPicture(CoordinatePicture(3000, 2000));
    QWidget* viewport = Area(w)->viewport();
    const QPoint pointer(200, 120);
    const auto roll = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent wheel(pointer, viewport->mapToGlobal(pointer), {}, QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::ScrollUpdate, false);
        QApplication::sendEvent(viewport, &wheel);
    };
    // A touchpad or a fine wheel sends a notch (120) in small steps: eight of 15 make one zoom step.
    for (int i = 0; i < 7; ++i) roll(15, Qt::ControlModifier);
    QCOMPARE(w.Window().View().Zoom(), 1.0);
    roll(15, Qt::ControlModifier);
    QCOMPARE(w.Window().View().Zoom(), ZoomIn(1.0));
    // Turning back starts afresh: seven steps back do not undo that zoom, the eighth does.
    for (int i = 0; i < 7; ++i) roll(-15, Qt::ControlModifier);
    QCOMPARE(w.Window().View().Zoom(), ZoomIn(1.0));
    roll(-15, Qt::ControlModifier);
    QCOMPARE(w.Window().View().Zoom(), 1.0);
    // Sideways scrolling by many tiny steps moves as far as one notch does.
    QScrollBar* bar = Area(w)->horizontalScrollBar();
    bar->setValue(0);
    for (int i = 0; i < 120; ++i) roll(-1, Qt::ShiftModifier);
    const int byTinySteps = bar->value();
    bar->setValue(0);
    roll(-120, Qt::ShiftModifier);
    QVERIFY(byTinySteps > 0);
    QCOMPARE(byTinySteps, bar->value());
}

void ViewTest::zoomedOutlineIsOneScreenPixelWide() {
    // A white picture: the NOT-XOR line shows red wherever it is drawn.
    TBitmap white(200, 150, TPixelFormat::pf24bit);
    std::memset(white.Bits(), 255, white.ByteCount());
    for (double zoom : {1.0 / 3, 3.0, 8.0}) {
        TWindowUnderTest w;
        w.Window().InstallOpenedPicture(white);
        w.Window().View().ZoomAbout(zoom, {0, 0});
        const TViewMapping mapping(zoom);
        const QPoint a = mapping.Anchor({10, 10}).toPoint(), b = mapping.Anchor({60, 40}).toPoint();
        Play(w, QString("P%1,%2 M%3,%4 R%3,%4").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y()));
        // Down a column crossing the top edge, away from the corner marks: one red pixel.
        const QImage shown = w.Shown();
        const int column = (a.x() + b.x()) / 2;
        std::vector<int> rows;
        for (int y = 0; y < shown.height(); ++y) {
            if (shown.pixel(column, y) == qRgb(255, 0, 0)) rows.push_back(y);
        }
        QCOMPARE(rows.size(), size_t{2});  // the top and the bottom edge
        // Dark beside the line, so that it shows on a light edge too; white again past that.
        for (int y : rows) {
            for (int side : {-1, 1}) {
                const QRgb beside = shown.pixel(column, y + side), past = shown.pixel(column, y + 2 * side);
                QVERIFY2(qGray(beside) < 160, QByteArray::number(qGray(beside)));
                QCOMPARE(past, qRgb(255, 255, 255));
            }
        }
        // The picture's own pixels are untouched apart from the outline drawn at 100%.
        QVERIFY(SamePixels(w.Image()->CleanPicture(), white));
    }
    // At 100% the line in the picture's pixels is all there is: white right beside it.
    TWindowUnderTest w;
    w.Window().InstallOpenedPicture(white);
    Play(w, "P10,10 M60,40 R60,40");
    const QImage shown = w.Shown();
    QCOMPARE(shown.pixel(35, 10), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(35, 9), qRgb(255, 255, 255));
    QCOMPARE(shown.pixel(35, 11), qRgb(255, 255, 255));
}

// Zoomed out (fitted, above all), a picture smaller than the area sits in its middle; at 100%,
// fitted or not, it starts at the area's top-left corner.
void ViewTest::pictureIsCentredUnlessAtActualSize() {
    TWindowUnderTest w;
    QWidget* viewport = Area(w)->viewport();
    w.Window().InstallOpenedPicture(CoordinatePicture(3000, 2000));
    QCOMPARE(w.Image()->pos(), QPoint(0, 0));
    QTest::keyClick(&w.Window(), Qt::Key_0, Qt::ControlModifier);
    const QSize fitted = w.Image()->size();
    const QPoint at = w.Image()->pos();
    QVERIFY(std::abs(at.x() - (viewport->width() - fitted.width()) / 2) <= 1);
    QVERIFY(std::abs(at.y() - (viewport->height() - fitted.height()) / 2) <= 1);
    QVERIFY(at.x() > 0 || at.y() > 0);
    QTest::keyClick(&w.Window(), Qt::Key_1, Qt::ControlModifier);
    Area(w)->horizontalScrollBar()->setValue(0);
    Area(w)->verticalScrollBar()->setValue(0);
    QCOMPARE(w.Image()->pos(), QPoint(0, 0));
    // A small picture fitted stays at 100%, so at the top-left.
    w.Window().InstallOpenedPicture(CoordinatePicture(50, 40));
    QTest::keyClick(&w.Window(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(w.Window().View().Zoom(), 1.0);
    QCOMPARE(w.Image()->pos(), QPoint(0, 0));
    // Zoomed in, a small picture is centred as well.
    w.Window().View().ZoomAbout(2.0, {0, 0});
    QCOMPARE(w.Image()->pos(), QPoint((viewport->width() - 100) / 2, (viewport->height() - 80) / 2));
}

void ViewTest::statusStripShowsSizeZoomAndPointer() {
    TWindowUnderTest w;
    TStatusStrip& strip = w.Window().StatusStrip();
    QCOMPARE(strip.ZoomText(), QString("100%"));
    // Larger than the area at 37.5%, so that the zooms below keep it at the area's top-left.
    w.Window().InstallOpenedPicture(CoordinatePicture(2560, 1920));
    QCOMPARE(strip.SizeText(), QString::fromUtf8("2560 × 1920"));
    w.Window().View().ZoomAbout(1.0 / 8 * 3, {0, 0});
    QCOMPARE(strip.ZoomText(), QString("37.5%"));
    w.Move(30, 15);
    QCOMPARE(strip.PointerText(), QString("81, 41"));  // (30.5 / 0.375, 15.5 / 0.375) rounded down
    // Zoomed under the resting pointer (as Ctrl+1 does), the strip names the pixel now under it.
    w.Window().View().ZoomAbout(1.0, {0, 0});
    QCOMPARE(strip.ZoomText(), QString("100%"));
    QCOMPARE(strip.PointerText(), QString("30, 15"));
    // Dragged beside the picture, the pointer is on no pixel to name.
    w.Window().View().Apply({false, 1.0});
    w.Window().InstallOpenedPicture(CoordinatePicture(20, 20));
    w.Press(5, 5);
    w.Move(12, 6);
    QCOMPARE(strip.PointerText(), QString("12, 6"));
    w.Move(30, 15);
    QCOMPARE(strip.PointerText(), QString());
    w.Release(30, 15);
    // The strip sits below the picture area and leaves the top panel where it was.
    QVERIFY(strip.geometry().top() >= Area(w)->mapTo(&w.Window(), QPoint(0, Area(w)->height())).y());
}

void ViewTest::zoomIsRememberedAndAFirstRunShowsActualSize() {
    {
        TWindowUnderTest first;
        QCOMPARE(first.Window().View().Zoom(), 1.0);
        QVERIFY(!TSettings().Zoom().has_value());  // nothing written by just running
        first.Window().InstallOpenedPicture(CoordinatePicture(3000, 2000));
        QTest::keyClick(&first.Window(), Qt::Key_0, Qt::ControlModifier);
    }
    {
        TWindowUnderTest second(IMGRECTIFY_PROGRAM, true);
        QVERIFY(second.Window().View().Fitted());
        // Each new picture is fitted by the same choice.
        second.Window().InstallOpenedPicture(CoordinatePicture(3000, 2000));
        QVERIFY(second.Window().View().Zoom() < 1.0);
        QTest::keyClick(&second.Window(), Qt::Key_Equal, Qt::ControlModifier);
        QTest::keyClick(&second.Window(), Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(&second.Window(), Qt::Key_Equal, Qt::ControlModifier);
    }
    TWindowUnderTest third(IMGRECTIFY_PROGRAM, true);
    QCOMPARE(third.Window().View().Zoom(), 1.5);
    QVERIFY(!third.Window().View().Fitted());
}

void ViewTest::zoomSteps() {
    QCOMPARE(ZoomIn(1.0), 1.5);
    QCOMPARE(ZoomOut(1.0), 2.0 / 3);
    QCOMPARE(ZoomIn(kMaxZoom), kMaxZoom);
    QCOMPARE(ZoomOut(kMinZoom), kMinZoom);
    // From a fitted factor between steps, the next step either way.
    QCOMPARE(ZoomIn(0.3), 1.0 / 3);
    QCOMPARE(ZoomOut(0.3), 1.0 / 4);
    QCOMPARE(FitZoom({6000, 4000}, {1500, 800}), 0.2);
    QCOMPARE(FitZoom({100000, 10}, {100, 100}), kMinZoom);
    QCOMPARE(FitZoom({}, {100, 100}), 1.0);
}

QTEST_MAIN(ViewTest)
#include "ViewTest.moc"
