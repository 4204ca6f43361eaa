// Times one pointer move of the outline editor on a 6000 x 4000 picture, the whole way a user's
// move takes: the mouse event into the window, erase, move, draw, and the repaint it causes.
// Runs headless (Qt's offscreen platform) unless a display is given.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <cstdlib>
#include <memory>

#include "SilentDesktop.h"
#include "WindowBenchmarkEnvironment.h"
#include "app/ImageControl.h"
#include "app/Unit_main.h"
#include "picture/Bitmap.h"

namespace imgrectify::bench {
namespace {

TBitmap Photo() {
    TBitmap picture(6000, 4000, TPixelFormat::pf24bit);
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (size_t i = 0; i < 3 * size_t{6000}; ++i) row[i] = static_cast<uint8_t>(i * 7 + y * 3);
    }
    return picture;
}

void Send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

struct TMouseStep {
    QEvent::Type type;
    QPoint at;
};

// Plays `setup` once, then one pointer move per iteration, visiting `moves` in turn with the
// left button held.
void TimeMoves(benchmark::State& state, const std::vector<TMouseStep>& setup, const std::vector<QPoint>& moves) {
    TForm_main window(QString(), std::make_unique<TSilentDesktop>());
    window.resize(1280, 800);
    window.show();
    window.InstallOpenedPicture(Photo());
    QApplication::processEvents();
    auto* image = window.findChild<TImageControl*>();
    for (const TMouseStep& step : setup) {
        Send(image, step.type, step.at, step.type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton);
    }
    QApplication::processEvents();
    size_t next = 0;
    for (auto _ : state) {
        Send(image, QEvent::MouseMove, moves[next], Qt::LeftButton);
        QApplication::processEvents();  // the repaint the move caused
        next = (next + 1) % moves.size();
    }
    Send(image, QEvent::MouseButtonRelease, moves[next], Qt::NoButton);
}

// Dragging out a new outline over most of the picture.
void BM_DragOutline(benchmark::State& state) {
    TimeMoves(state, {{QEvent::MouseButtonPress, {100, 100}}},
              {{5800, 3900}, {5790, 3893}, {5000, 3000}, {300, 250}});
}

// Moving the corner of an outline that spans the picture: two long slanted edges through the view.
void BM_MoveCorner(benchmark::State& state) {
    TimeMoves(state,
              {{QEvent::MouseButtonPress, {20, 20}}, {QEvent::MouseMove, {5900, 3950}},
               {QEvent::MouseButtonRelease, {5900, 3950}}, {QEvent::MouseButtonPress, {20, 20}}},
              {{600, 500}, {610, 520}, {400, 300}, {700, 150}});
}

BENCHMARK(BM_DragOutline)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_MoveCorner)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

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
