// How the working picture reaches the screen: wrapped without a copy where Qt has its format,
// painted in its true colours, zoomed out from halved copies made beside the window (and from
// the picture itself until they are in), and repainted after an outline move only along the
// outline.
#include <QPaintEvent>
#include <QRandomGenerator>

#include "AppTestSupport.h"
#include "app/OutlineRepaintArea.h"
#include "app/Loupe.h"
#include "app/PictureImage.h"
#include "app/PictureMips.h"
#include "app/PictureView.h"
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

// Left half: blocks of 32 x 32 pixels, each its own colour; right half: black with a white
// pixel at every (4i, 4j), which averaging 4 x 4 blocks turns into an even dark grey.
constexpr int kBlock = 32;
QRgb BlockColour(int bx, int by, int tint) { return qRgb(30 * bx + tint, 40 * by + 10, 200 - tint); }

TBitmap BlocksAndDots(int tint) {
    TBitmap picture(512, 256, TPixelFormat::pf24bit);
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            const QRgb c = x < 256 ? BlockColour(x / kBlock, y / kBlock, tint)
                                   : (x % 4 == 0 && y % 4 == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
            row[3 * x] = static_cast<uint8_t>(qBlue(c));
            row[3 * x + 1] = static_cast<uint8_t>(qGreen(c));
            row[3 * x + 2] = static_cast<uint8_t>(qRed(c));
        }
    }
    return picture;
}

// Makings of halved copies started but not run, run when the test says.
struct THeldMakings {
    std::vector<std::function<void()>> makings;
    // From now on the window's makings are held here.
    void HoldFor(TWindowUnderTest& w) {
        w.Image()->Mips().SetRunner([this](std::function<void()> make) { makings.push_back(std::move(make)); });
    }
    void RunAll() {
        for (auto& make : makings) make();
        makings.clear();
    }
};

// The view at a quarter of the picture's size shows each block's colour in its middle.
void VerifyBlocks(const QImage& shown, int tint) {
    for (int by = 0; by < 256 / kBlock; ++by) {
        for (int bx = 0; bx < 256 / kBlock; ++bx) {
            const QPoint middle((bx * kBlock + kBlock / 2) / 4, (by * kBlock + kBlock / 2) / 4);
            QCOMPARE(shown.pixel(middle), BlockColour(bx, by, tint));
        }
    }
}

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
    void halvingReadsEveryFormatAsItsColours();
    void zoomedOutViewShowsThePictureBeforeItsHalvedCopiesAndFromThemAfter();
    void aNewPictureIsNeverShownFromTheLastOnesCopies();
    void repaintRectanglesCoverEveryOutlinePixel();
    void repaintRectanglesFollowTheEdgesNotTheBoundingBox();
    void anOutlineMoveRepaintsOnlyAlongTheOutline();
};

void PaintingTest::wideFormatsAreWrappedInPlace() {
    // 1-bit rows are wrapped from a whole byte on.
    const struct {
        TPixelFormat format;
        QRect area;
    } cases[] = {{TPixelFormat::pf24bit, {5, 3, 20, 10}},
                 {TPixelFormat::pf32bit, {5, 3, 20, 10}},
                 {TPixelFormat::pfDevice, {5, 3, 20, 10}},
                 {TPixelFormat::pf8bit, {5, 3, 20, 10}},
                 {TPixelFormat::pf1bit, {16, 3, 20, 10}}};
    for (const auto& c : cases) {
        const TBitmap picture = IsPaletteFormat(c.format) ? PalettePicture(c.format, 37, 21) : TBitmap(37, 21, c.format);
        const QImage image = PictureArea(picture, c.area);
        const uchar* expected = picture.ConstBits() + size_t(c.area.top()) * picture.Stride() +
                                size_t(c.area.left()) * size_t(BitsPerPixel(c.format)) / 8;
        QCOMPARE(image.constBits(), expected);
        QCOMPARE(image.size(), c.area.size());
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
        const QImage shown = w.Shown();
        QCOMPARE(shown.size(), QSize(45, 33));
        for (int y = 0; y < 33; ++y) {
            for (int x = 0; x < 45; ++x) {
                QCOMPARE(shown.pixel(x, y), ColourOf(picture, x, y));
                if (x >= 7 && x < 37 && y >= 4 && y < 29) QCOMPARE(part.pixel(x - 7, y - 4), ColourOf(picture, x, y));
            }
        }
    }
}

// Each halved pixel is the rounded mean of its 2 x 2 block (the last column and row of an odd
// size repeated), read through the picture's own colours whatever its format.
void PaintingTest::halvingReadsEveryFormatAsItsColours() {
    TBitmap wide = CoordinatePicture(45, 33);
    wide.SetPixelFormat(TPixelFormat::pf32bit);
    const TBitmap pictures[] = {CoordinatePicture(45, 33), wide, PalettePicture(TPixelFormat::pf8bit, 45, 33),
                                PalettePicture(TPixelFormat::pf4bit, 45, 33), PalettePicture(TPixelFormat::pf1bit, 45, 33)};
    for (const TBitmap& picture : pictures) {
        const QImage half = HalfSize(PictureArea(picture, QRect(0, 0, 45, 33)));
        QCOMPARE(half.size(), QSize(23, 17));
        for (int y = 0; y < 17; ++y) {
            for (int x = 0; x < 23; ++x) {
                int sum[3] = {2, 2, 2};
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        const QRgb c = ColourOf(picture, std::min(2 * x + dx, 44), std::min(2 * y + dy, 32));
                        sum[0] += qRed(c), sum[1] += qGreen(c), sum[2] += qBlue(c);
                    }
                }
                QCOMPARE(half.pixel(x, y), qRgb(sum[0] / 4, sum[1] / 4, sum[2] / 4));
            }
        }
    }
}

void PaintingTest::zoomedOutViewShowsThePictureBeforeItsHalvedCopiesAndFromThemAfter() {
    TWindowUnderTest w;
    THeldMakings held;
    held.HoldFor(w);
    w.Window().InstallOpenedPicture(BlocksAndDots(0));
    w.Window().View().ZoomAbout(0.25, {0, 0});
    QCoreApplication::processEvents();
    // Painted while the copies are being made: the picture itself, scaled.
    QCOMPARE(held.makings.size(), size_t{1});
    QVERIFY(!w.Image()->Mips().Ready());
    const QImage before = w.Shown();
    QCOMPARE(before.size(), QSize(128, 64));
    VerifyBlocks(before, 0);

    // In come the copies: the view repaints by itself, now from the copy reduced four times,
    // where every dot's 4 x 4 block is its mean, (255 + 2) / 4 halved again: 16.
    TPaintRecorder recorder;
    w.Image()->installEventFilter(&recorder);
    held.RunAll();
    QVERIFY(w.Image()->Mips().Ready());
    QTRY_VERIFY((w.Image()->visibleRegion() - recorder.painted).isEmpty());
    w.Image()->removeEventFilter(&recorder);
    const QImage after = w.Shown();
    VerifyBlocks(after, 0);
    for (int y = 0; y < 64; ++y) {
        for (int x = 64; x < 128; ++x) QCOMPARE(after.pixel(x, y), qRgb(16, 16, 16));
    }
}

void PaintingTest::aNewPictureIsNeverShownFromTheLastOnesCopies() {
    TWindowUnderTest w;
    THeldMakings held;
    held.HoldFor(w);
    w.Window().InstallOpenedPicture(BlocksAndDots(0));
    w.Window().View().ZoomAbout(0.25, {0, 0});
    QCoreApplication::processEvents();
    held.RunAll();
    // Drawn from the first picture's copies.
    QCOMPARE(w.Shown().pixel(100, 10), qRgb(16, 16, 16));

    w.Window().InstallOpenedPicture(BlocksAndDots(50));
    QCoreApplication::processEvents();
    QVERIFY(!w.Image()->Mips().Ready());
    VerifyBlocks(w.Shown(), 50);
    held.RunAll();
    QCoreApplication::processEvents();
    QVERIFY(w.Image()->Mips().Ready());
    VerifyBlocks(w.Shown(), 50);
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
