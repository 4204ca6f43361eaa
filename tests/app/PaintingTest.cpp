// How the working picture reaches the screen: wrapped without a copy where Qt has its format,
// painted in its true colours, and repainted after an outline move only along the outline.
#include <QPaintEvent>
#include <QRandomGenerator>

#include "AppTestSupport.h"
#include "app/OutlineRepaintArea.h"
#include "app/Loupe.h"
#include "app/PictureImage.h"
#include "app/QuadOutline.h"

using namespace imgrectify;
using namespace imgrectify::testing;

namespace {

// A palette picture whose pixel (x, y) has index (x + y) mod 4 into a four-colour palette.
TBitmap PalettePicture(TPixelFormat format, int width, int height) {
    TBitmap picture(width, height, format);
    picture.SetPalette({{10, 20, 30, 0}, {200, 100, 50, 0}, {0, 255, 0, 0}, {255, 255, 255, 0}});
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const int index = (x + y) % (format == TPixelFormat::pf1bit ? 2 : 4);
            if (format == TPixelFormat::pf8bit) row[x] = static_cast<uint8_t>(index);
            else if (format == TPixelFormat::pf4bit) row[x / 2] |= static_cast<uint8_t>(index << (x % 2 ? 0 : 4));
            else row[x / 8] |= static_cast<uint8_t>(index << (7 - x % 8));
        }
    }
    return picture;
}

QRgb ColourOf(const TBitmap& picture, int x, int y) {
    const TRGBQuad c = picture.Pixel(x, y);
    return qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

// Records the region of every paint event a widget receives.
class TPaintRecorder : public QObject {
public:
    QRegion painted;
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++events;
        }
        return false;
    }
};

qint64 Area(const QRegion& region) {
    qint64 area = 0;
    for (const QRect& r : region) area += qint64{r.width()} * r.height();
    return area;
}

}  // namespace

class PaintingTest : public QObject {
    Q_OBJECT

private slots:
    void wideFormatsAreWrappedInPlace();
    void everyFormatShowsItsColours();
    void repaintRectanglesCoverEveryOutlinePixel();
    void repaintRectanglesFollowTheEdgesNotTheBoundingBox();
    void anOutlineMoveRepaintsOnlyAlongTheOutline();
};

void PaintingTest::wideFormatsAreWrappedInPlace() {
    for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit, TPixelFormat::pfDevice}) {
        TBitmap picture(37, 21, format);
        const QRect area(5, 3, 20, 10);
        const QImage image = PictureArea(picture, area);
        const uchar* expected = picture.ConstBits() + 3 * picture.Stride() + 5 * (BitsPerPixel(format) / 8);
        QCOMPARE(image.constBits(), expected);
        QCOMPARE(image.size(), area.size());
        QCOMPARE(image.bytesPerLine(), qsizetype(picture.Stride()));
    }
}

void PaintingTest::everyFormatShowsItsColours() {
    std::vector<TBitmap> pictures{CoordinatePicture(45, 33), PalettePicture(TPixelFormat::pf8bit, 45, 33),
                                  PalettePicture(TPixelFormat::pf4bit, 45, 33),
                                  PalettePicture(TPixelFormat::pf1bit, 45, 33)};
    TBitmap wide = CoordinatePicture(45, 33);
    wide.SetPixelFormat(TPixelFormat::pf32bit);
    pictures.push_back(wide);
    pictures.push_back(RedFirstPicture(CoordinatePicture(45, 33)));
    for (const TBitmap& picture : pictures) {
        // Cut out of the middle and as shown by the window.
        const QImage part = PictureArea(picture, QRect(7, 4, 30, 25)).convertToFormat(QImage::Format_RGB32);
        TWindowUnderTest w;
        w.Window().InstallOpenedPicture(picture);
        const QImage shown = w.Image()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), QSize(45, 33));
        for (int y = 0; y < 33; ++y) {
            for (int x = 0; x < 45; ++x) {
                QCOMPARE(shown.pixel(x, y), ColourOf(picture, x, y));
                if (x >= 7 && x < 37 && y >= 4 && y < 29) QCOMPARE(part.pixel(x - 7, y - 4), ColourOf(picture, x, y));
            }
        }
    }
}

// Whatever the corners, every pixel an outline changes lies in the rectangles, and the
// rectangles are in the banded order a Qt region is built from.
void PaintingTest::repaintRectanglesCoverEveryOutlinePixel() {
    QRandomGenerator random(20240601);
    const TPixelRect clips[] = {{0, 0, 300, 200}, {37, 11, 251, 190}};
    for (int round = 0; round < 300; ++round) {
        const TPixelRect clip = clips[round % 2];
        auto coordinate = [&](int size) {
            switch (random.bounded(6)) {
                case 0: return random.bounded(-100000, 100000);
                case 1: return random.bounded(-3, 3);
                default: return random.bounded(-20, size + 20);
            }
        };
        std::vector<TQuad> outlines;
        for (int k = 0; k < 2; ++k) {
            outlines.push_back({coordinate(300), coordinate(200), coordinate(300), coordinate(200),
                                coordinate(300), coordinate(200), coordinate(300), coordinate(200)});
        }
        const std::vector<TPixelRect> rects = OutlineRepaintRects(outlines, clip);
        for (size_t i = 0; i < rects.size(); ++i) {
            const TPixelRect& r = rects[i];
            QVERIFY(!r.Empty());
            QVERIFY(r.left >= clip.left && r.top >= clip.top && r.right <= clip.right && r.bottom <= clip.bottom);
            if (i == 0) continue;
            const TPixelRect& p = rects[i - 1];
            if (p.top == r.top) {
                QCOMPARE(p.bottom, r.bottom);
                QVERIFY(p.right < r.left);  // apart, not abutting
            } else {
                QVERIFY(p.bottom <= r.top);
            }
        }
        for (const TQuad& outline : outlines) {
            TBitmap blank(300, 200, TPixelFormat::pf24bit);
            const TBitmap drawn = WithOutline(blank, outline);
            for (int y = clip.top; y < clip.bottom; ++y) {
                for (int x = clip.left; x < clip.right; ++x) {
                    if (drawn.Pixel(x, y) == blank.Pixel(x, y)) continue;
                    const bool covered = std::any_of(rects.begin(), rects.end(), [&](const TPixelRect& r) {
                        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                    });
                    QVERIFY2(covered, qPrintable(QString("round %1, pixel %2,%3").arg(round).arg(x).arg(y)));
                }
            }
        }
    }
}

void PaintingTest::repaintRectanglesFollowTheEdgesNotTheBoundingBox() {
    const TPixelRect clip{0, 0, 1600, 1000};
    const TQuad slanted{10, 40, 1500, 5, 1580, 990, 30, 900};
    qint64 area = 0;
    for (const TPixelRect& r : OutlineRepaintRects({slanted}, clip)) {
        area += qint64{r.right - r.left} * (r.bottom - r.top);
    }
    // Four edges of about 1500 and 900 pixels, in bands of 16 pixels: well under a tenth.
    QVERIFY2(area < qint64{1600} * 1000 / 10, qPrintable(QString::number(area)));
}

void PaintingTest::anOutlineMoveRepaintsOnlyAlongTheOutline() {
    TWindowUnderTest w;
    // Room for the picture area whatever the strips around it take.
    w.Window().resize(1200, 800);
    w.Window().InstallOpenedPicture(CoordinatePicture(2000, 1500));
    Play(w, "P20,20 M500,200 R500,200 P500,200 M520,215");  // a corner held
    QCoreApplication::processEvents();
    TPaintRecorder recorder;
    const QWidget* loupe = w.Window().OutlineTool().Loupe();
    QVERIFY(loupe != nullptr && loupe->isVisible());
    const QRect loupeBefore(w.Image()->mapFrom(loupe->parentWidget(), loupe->pos()), loupe->size());
    w.Image()->installEventFilter(&recorder);
    w.Move(400, 150);
    QCoreApplication::processEvents();
    w.Image()->removeEventFilter(&recorder);

    QVERIFY(recorder.events > 0);
    const QRect visible = w.Image()->visibleRegion().boundingRect();
    // The loupe beside the pointer moves along and uncovers the picture under its old place.
    const QRect loupeAfter(w.Image()->mapFrom(loupe->parentWidget(), loupe->pos()), loupe->size());
    const QRegion besideLoupe = recorder.painted - QRegion(loupeBefore) - QRegion(loupeAfter);
    QVERIFY2(Area(besideLoupe) * 5 < qint64{visible.width()} * visible.height(),
             qPrintable(QString("%1 of %2 x %3").arg(Area(besideLoupe)).arg(visible.width()).arg(visible.height())));
    // The moved corner's old and new places are both repainted.
    QVERIFY(recorder.painted.contains(QPoint(519, 214)));
    QVERIFY(recorder.painted.contains(QPoint(400, 150)));
    // And the screen shows the outline as it now is.
    const QImage shown = w.Image()->grab(visible).toImage().convertToFormat(QImage::Format_RGB32);
    for (int x : {30, 200, 300}) QCOMPARE(shown.pixel(x - visible.left(), 20 - visible.top()), ColourOf(w.Picture(), x, 20));
}

QTEST_MAIN(PaintingTest)
#include "PaintingTest.moc"
