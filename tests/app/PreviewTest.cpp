// The preview of the straightened outline: off on a first run and its switch remembered; for a
// small region it is exactly what 矫正 then gives, with the chosen filter and size; it follows a
// corner while it is dragged; on a big photo it is made from a reduced copy and stays close to
// the full straightening scaled down.
#include <QComboBox>
#include <cmath>

#include "AppTestSupport.h"
#include "app/PictureView.h"
#include "app/PreviewPane.h"
#include "app/Settings.h"
#include "app/StraightenChoices.h"
#include "document/PreviewStep.h"
#include "engine/StraightenRegion.h"

using namespace imgrectify;
using namespace imgrectify::testing;

namespace {

// A window with the preview switched on, as a user who chose it before.
std::unique_ptr<TWindowUnderTest> WindowWithPreview(const QString& filter = {}, const QString& sizing = {}) {
    TSettings settings;
    settings.Clear();
    settings.SetPreview(true);
    if (!filter.isEmpty()) settings.SetResampling(filter);
    if (!sizing.isEmpty()) settings.SetSizing(sizing);
    return std::make_unique<TWindowUnderTest>(IMGRECTIFY_PROGRAM, /*keepSettings=*/true);
}

const TBitmap& PreviewNow(TWindowUnderTest& w) {
    w.Window().Preview().WaitForIdle();
    return w.Window().Preview().Preview();
}

// A trapezoid: a rectangle dragged out, then its top-right corner pulled in.
void OutlineTrapezoid(TWindowUnderTest& w) {
    Play(w, "P20,10 M180,120 R180,120");
    Play(w, "P180,10 M160,25 R160,25");
}

// A picture with no detail finer than a few dozen pixels, so that a reduced copy loses little.
TBitmap SmoothPicture(int width, int height) {
    TBitmap picture(width, height, TPixelFormat::pf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(128 + 100 * std::sin(x / 97.0));
            row[3 * x + 1] = static_cast<uint8_t>(128 + 100 * std::cos(y / 71.0));
            row[3 * x + 2] = static_cast<uint8_t>(128 + 100 * std::sin((x + y) / 151.0));
        }
    }
    return picture;
}

QImage AsImage(const TBitmap& picture) {
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const TRGBQuad c = picture.Pixel(x, y);
            image.setPixel(x, y, qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
        }
    }
    return image;
}

double Psnr(const QImage& a, const QImage& b) {
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) squares += double(d) * d;
        }
    }
    const double mean = squares / (3.0 * a.width() * a.height());
    return mean == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mean);
}

}  // namespace

class PreviewTest : public QObject {
    Q_OBJECT

private slots:
    void hiddenOnAFirstRunAndItsSwitchRemembered();
    void smallRegionPreviewIsWhatCorrectGives_data();
    void smallRegionPreviewIsWhatCorrectGives();
    void previewFollowsACornerWhileItIsDragged();
    void previewMakesWayForTheCornerBeingMoved();
    void bigPhotoPreviewIsTheStraighteningScaledDown();
};

void PreviewTest::hiddenOnAFirstRunAndItsSwitchRemembered() {
    {
        TWindowUnderTest w;
        QVERIFY(!w.Window().PreviewAction().isChecked());
        w.Window().InstallOpenedPicture(CoordinatePicture(200, 150));
        OutlineTrapezoid(w);
        QVERIFY(PreviewNow(w).Empty());
        QVERIFY(!w.Window().Preview().isVisible());
        w.Window().PreviewAction().trigger();
        QVERIFY(!PreviewNow(w).Empty());
        QVERIFY(w.Window().Preview().isVisible());
    }
    {
        TWindowUnderTest again(IMGRECTIFY_PROGRAM, /*keepSettings=*/true);
        QVERIFY(again.Window().PreviewAction().isChecked());
        again.Window().PreviewAction().trigger();  // off again
        QVERIFY(!again.Window().Preview().isVisible());
    }
    TWindowUnderTest third(IMGRECTIFY_PROGRAM, /*keepSettings=*/true);
    QVERIFY(!third.Window().PreviewAction().isChecked());
}

void PreviewTest::smallRegionPreviewIsWhatCorrectGives_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("sizing");
    QTest::addColumn<int>("filterChosen");
    QTest::addColumn<int>("sizingChosen");
    const auto row = [](const char* name, const char* filter, const char* sizing, TResampleFilter f, TAspectMode m) {
        QTest::newRow(name) << filter << sizing << int(f) << int(m);
    };
    row("exact, by the edges", "exact", "", TResampleFilter::Exact, TAspectMode::Edges);
    row("bilinear, by the edges", "linear", "", TResampleFilter::Linear, TAspectMode::Edges);
    row("lanczos, true proportions", "lanczos", "camera", TResampleFilter::Lanczos, TAspectMode::Camera);
    row("exact, 4:3", "exact", "4:3", TResampleFilter::Exact, TAspectMode::Fixed);
}

// A region whose result fits the preview: the preview is no approximation but the result itself.
void PreviewTest::smallRegionPreviewIsWhatCorrectGives() {
    QFETCH(QString, filter);
    QFETCH(QString, sizing);
    QFETCH(int, filterChosen);
    QFETCH(int, sizingChosen);
    const auto w = WindowWithPreview(filter, sizing);
    const TStraightenOptions options = w->Window().StraightenChoices().Options();
    QCOMPARE(int(options.filter), filterChosen);
    QCOMPARE(int(options.sizing.mode), sizingChosen);
    w->Window().InstallOpenedPicture(CoordinatePicture(200, 150));
    OutlineTrapezoid(*w);
    const TBitmap preview = PreviewNow(*w);
    QVERIFY(!preview.Empty());
    QVERIFY(w->Window().Preview().isVisible());
    w->Click("矫正");
    QVERIFY(PreviewNow(*w).Empty());  // the outline went with 矫正
    QVERIFY(!w->Window().Preview().isVisible());
    QCOMPARE(preview.Width(), w->Picture().Width());
    QCOMPARE(preview.Height(), w->Picture().Height());
    QVERIFY(SamePixels(preview, w->Picture()));
}

void PreviewTest::previewFollowsACornerWhileItIsDragged() {
    const auto w = WindowWithPreview();
    const TBitmap source = CoordinatePicture(200, 150);
    w->Window().InstallOpenedPicture(source);
    Play(*w, "P20,10 M120,90 R120,90");
    QCOMPARE(PreviewNow(*w).Width(), 100);
    // Corner 3 held and moved: the preview is the new region's before the button is let go.
    Play(*w, "P120,90 M150,100");
    const TBitmap dragged = PreviewNow(*w);
    QVERIFY(w->Window().Outline().ActiveCorner == 3);
    QVERIFY(w->Window().Outline().Quad == TQuad({20, 10, 120, 10, 150, 100, 20, 90}));
    std::array<TPointF, 4> corners{{{20, 10}, {120, 10}, {150, 100}, {20, 90}}};
    TBitmap expected;
    StraightenRegion(source, corners, expected, TCornerOrder::Sort, {});
    QVERIFY(SamePixels(dragged, expected));
    Play(*w, "R150,100");
    // Removed by a press beside it, the outline takes the preview with it.
    Play(*w, "P190,140 R190,140");
    QVERIFY(PreviewNow(*w).Empty());
    QVERIFY(!w->Window().Preview().isVisible());
}

// At the area's bottom-right corner unless the corner being moved is there: then bottom-left.
void PreviewTest::previewMakesWayForTheCornerBeingMoved() {
    const auto w = WindowWithPreview();
    w->Window().InstallOpenedPicture(CoordinatePicture(1600, 1200));
    Play(*w, "P100,20 M300,120 R300,120");
    PreviewNow(*w);
    TPreviewPane& pane = w->Window().Preview();
    const QWidget* viewport = pane.parentWidget();
    QCOMPARE(pane.geometry().right(), viewport->width() - 1 - 8);
    QCOMPARE(pane.geometry().bottom(), viewport->height() - 1 - 8);
    // At 100% from the top-left, viewport and picture coordinates are the same.
    const QPoint under = pane.geometry().center();
    Play(*w, QString("P300,120 M%1,%2").arg(under.x()).arg(under.y()));
    PreviewNow(*w);
    QCOMPARE(pane.geometry().left(), 8);
    QCOMPARE(pane.geometry().bottom(), viewport->height() - 1 - 8);
    Play(*w, QString("R%1,%2").arg(under.x()).arg(under.y()));
    PreviewNow(*w);
    QCOMPARE(pane.geometry().right(), viewport->width() - 1 - 8);
}

void PreviewTest::bigPhotoPreviewIsTheStraighteningScaledDown() {
    const auto w = WindowWithPreview();
    const TBitmap source = SmoothPicture(2400, 1800);
    w->Window().InstallOpenedPicture(source);
    w->Window().View().Fit();
    const TViewMapping& mapping = w->Image()->Mapping();
    const std::array<TPoint, 4> quad{{{150, 100}, {2250, 200}, {2300, 1700}, {100, 1650}}};
    // The outline dragged at the fitted zoom, in view pixels.
    const auto view = [&](TPoint p) { return mapping.Anchor(p).toPoint(); };
    const auto at = [](QPoint p) { return QString("%1,%2").arg(p.x()).arg(p.y()); };
    Play(*w, QString("P%1 M%2 R%2").arg(at(view(quad[0])), at(view(quad[2]))));
    const TQuad dragged = w->Window().Outline().Quad;
    std::array<TPointF, 4> corners{{ToPointF(dragged.Corner(1)), ToPointF(dragged.Corner(2)),
                                    ToPointF(dragged.Corner(3)), ToPointF(dragged.Corner(4))}};
    QVERIFY(PreviewReduction(corners) > 1);  // made from a reduced copy, not the photo

    const TBitmap preview = PreviewNow(*w);
    TBitmap full;
    StraightenRegion(source, corners, full, TCornerOrder::Sort, {});
    QCOMPARE(std::max(preview.Width(), preview.Height()), kPreviewLongSide);
    QVERIFY(std::abs(double(preview.Width()) / preview.Height() - double(full.Width()) / full.Height()) < 0.01);
    const QImage reference =
        AsImage(full).scaled(preview.Width(), preview.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double psnr = Psnr(AsImage(preview), reference);
    QVERIFY2(psnr > 28, QByteArray::number(psnr));
}

QTEST_MAIN(PreviewTest)
#include "PreviewTest.moc"
