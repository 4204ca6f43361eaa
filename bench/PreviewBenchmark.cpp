// Times the preview of the straightened outline on a 6000 x 4000 (24-megapixel) photo:
// - one preview from the reduced copy, per filter (what each update costs on the worker);
// - the first preview of a new picture, which also halves the photo down to that copy;
// - one update through the window while a corner is dragged: the mouse event, the repaint, the
//   worker's preview and its answer shown.
// Runs headless (Qt's offscreen platform) unless a display is given; the window's remembered
// choices go to a temporary folder, never the user's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <cstdlib>
#include <memory>

#include "SilentDesktop.h"
#include "SyntheticPhoto.h"
#include "WindowBenchmarkEnvironment.h"
#include "app/ImageControl.h"
#include "app/PictureMips.h"
#include "app/PreviewPane.h"
#include "app/Settings.h"
#include "app/Unit_main.h"
#include "document/PreviewStep.h"
#include "picture/Bitmap.h"

namespace imgrectify::bench {
namespace {

constexpr int kWidth = 6000, kHeight = 4000;

const TBitmap& Photo() {
    static const TBitmap photo = SyntheticPhoto(kWidth, kHeight);
    return photo;
}

// A page outline over most of the photo, corners top-left, top-right, bottom-right, bottom-left.
const std::array<TPointF, 4> kPage{{{400, 300}, {5600, 500}, {5800, 3800}, {200, 3600}}};

TBitmap Halved(const TBitmap& picture, int times) {
    TBitmap reduced = picture;
    for (int i = 0; i < times; ++i) reduced = HalfSize(reduced);
    return reduced;
}

int Log2(int n) {
    int k = 0;
    while ((1 << (k + 1)) <= n) ++k;
    return k;
}

void BM_PreviewFromReducedCopy(benchmark::State& state) {
    const auto filter = static_cast<TResampleFilter>(state.range(0));
    const int reduction = PreviewReduction(kPage);
    const TBitmap reduced = Halved(Photo(), Log2(reduction));
    for (auto _ : state) {
        const TBitmap preview = StraightenPreview(reduced, reduction, kWidth, kHeight, kPage, {filter, {}});
        benchmark::DoNotOptimize(preview.ConstBits());
    }
    state.counters["reduction"] = reduction;
}

void BM_FirstPreviewOfAPicture(benchmark::State& state) {
    const int reduction = PreviewReduction(kPage);
    for (auto _ : state) {
        const TBitmap reduced = Halved(Photo(), Log2(reduction));
        const TBitmap preview = StraightenPreview(reduced, reduction, kWidth, kHeight, kPage, {});
        benchmark::DoNotOptimize(preview.ConstBits());
    }
}

void Send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// At 100%, as a first run shows the photo: the outline is dragged out, then its corner 3 held and
// moved, each move waiting for the preview it asks for. The argument is the filter chosen.
void BM_PreviewWhileDraggingACorner(benchmark::State& state) {
    TSettings().SetResampling(state.range(0) == int(TResampleFilter::Lanczos) ? "lanczos" : "exact");
    TForm_main window(QString(), std::make_unique<TSilentDesktop>());
    window.resize(1280, 800);
    window.show();
    window.PreviewAction().setChecked(true);
    window.InstallOpenedPicture(Photo());
    QApplication::processEvents();
    auto* image = window.findChild<TImageControl*>();
    Send(image, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    Send(image, QEvent::MouseMove, {5800, 3800}, Qt::LeftButton);
    Send(image, QEvent::MouseButtonRelease, {5800, 3800}, Qt::NoButton);
    window.Preview().WaitForIdle();  // the reduced copies are made here, once
    Send(image, QEvent::MouseButtonPress, {5800, 3800}, Qt::LeftButton);
    const QPoint moves[] = {{5790, 3793}, {5700, 3650}, {5850, 3900}, {5600, 3700}};
    size_t next = 0;
    for (auto _ : state) {
        Send(image, QEvent::MouseMove, moves[next], Qt::LeftButton);
        window.Preview().WaitForIdle();
        QApplication::processEvents();  // the repaints of the outline and of the preview
        next = (next + 1) % std::size(moves);
    }
    Send(image, QEvent::MouseButtonRelease, moves[next], Qt::NoButton);
    if (window.Preview().Preview().Empty()) state.SkipWithError("no preview was made");
}

BENCHMARK(BM_PreviewFromReducedCopy)
    ->ArgName("filter")
    ->Arg(int(TResampleFilter::Exact))
    ->Arg(int(TResampleFilter::Linear))
    ->Arg(int(TResampleFilter::Lanczos))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPreviewOfAPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewWhileDraggingACorner)
    ->ArgName("filter")
    ->Arg(int(TResampleFilter::Exact))
    ->Arg(int(TResampleFilter::Lanczos))
    ->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace imgrectify::bench

int main(int argc, char** argv) {
    const imgrectify::bench::TWindowBenchmarkEnvironment environment;
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
