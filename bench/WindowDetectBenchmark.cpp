// Times Ctrl+D in the window on a 12-megapixel photo of a page on a busy desk (4000 x 3000, the
// photo bench_detect uses): from the key press to the proposed outline shown, as a user waits
// for it. Each run starts from the photo freshly installed, without an outline (not timed). The
// counter cpu_ms is the processor time of the whole program over a run, its worker included.
// Runs headless (Qt's offscreen platform) unless a display is given; the window's remembered
// choices go to a folder of their own, never the user's.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "PageScene.h"
#include "SilentDesktop.h"
#include "WindowBenchmarkEnvironment.h"
#include "app/Unit_main.h"

namespace imgrectify::bench {
namespace {

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_WindowCtrlD(benchmark::State& state) {
    const testing::TPageScene scene = testing::MakePageScene({.width = 4000, .height = 3000, .seed = 3});
    TForm_main window(QString(), std::make_unique<TSilentDesktop>());
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.InstallOpenedPicture(scene.picture);
        QApplication::processEvents();
        const double before = ProcessCpuSeconds();
        state.ResumeTiming();
        QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
        while (!window.Outline().QuadShown) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        cpu += ProcessCpuSeconds() - before;
    }
    state.counters["cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
}

}  // namespace
}  // namespace imgrectify::bench

int main(int argc, char** argv) {
    using namespace imgrectify::bench;
    const TWindowBenchmarkEnvironment environment;
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("window-ctrl-d-12mp", BM_WindowCtrlD)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(10);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
