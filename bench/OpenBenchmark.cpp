// Times opening a 24-megapixel JPEG (6000 x 4000, quality 90) the ways a user does: in the window
// (Open up to the picture painted, at 100% as on a first run and fitted into the area), and
// `imgrectify-cli info` on the same file, start to exit, which decodes it and nothing more.
// Decoding alone, in this process, is timed too, and showing a gray picture of the same size. Ends with "ratio open-24mp-actual-size R" and
// "ratio open-24mp-fitted R": the window's mean time over the command line's, and
// "ratio open-24mp-fitted-halved R" for the fitted view until it draws from its halved copies.
// Runs headless (Qt's offscreen platform) unless a display is given; the window's remembered
// choices go to a folder of their own, never the user's.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "SilentDesktop.h"
#include "SyntheticPhoto.h"
#include "WindowBenchmarkEnvironment.h"
#include "app/ImageControl.h"
#include "app/Settings.h"
#include "app/Unit_main.h"
#include "picture/Codecs.h"
#include "picture/PictureFiles.h"

extern char** environ;

namespace imgrectify::bench {
namespace {

const std::string& PhotoJpeg() {
    static const std::string path = [] {
        const std::filesystem::path name = std::filesystem::temp_directory_path() / "bench_open_photo.jpg";
        const std::vector<uint8_t> bytes = WriteJpeg(SyntheticPhoto(6000, 4000));
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return name.string();
    }();
    return path;
}

// The program's exit status with its standard output dropped, or -1 when it cannot be started.
int RunQuietly(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void BM_CliInfo(benchmark::State& state) {
    for (auto _ : state) {
        if (RunQuietly({IMGRECTIFY_CLI, "info", PhotoJpeg()}) != 0) {
            state.SkipWithError("imgrectify-cli info failed");
            break;
        }
    }
}

void BM_Decode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LoadPicture(PhotoJpeg()));
}

// Open as the window's button does after its dialog, then the repaint it asked for; with
// `halved`, on until the halved copies a zoomed-out view draws from are in and painted.
void TimeOpen(benchmark::State& state, const TZoomChoice& zoom, bool halved) {
    TSettings().SetZoom(zoom);
    TForm_main window(QString(), std::make_unique<TSilentDesktop>());
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    TImageControl& image = *window.findChild<TImageControl*>();
    for (auto _ : state) {
        window.OpenFile(PhotoJpeg());
        QApplication::processEvents();
        while (halved && !image.Mips().Ready()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (halved) QApplication::processEvents();
    }
}

// A gray 24-megapixel picture (8-bit, gray palette) installed as Open installs a decoded one,
// fitted, up to the picture painted: how the view shows a format Qt does not draw from directly.
void BM_ShowGrayFitted(benchmark::State& state) {
    TSettings().SetZoom({true, 1.0});
    TForm_main window(QString(), std::make_unique<TSilentDesktop>());
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    const TBitmap colour = SyntheticPhoto(6000, 4000);
    TBitmap gray(6000, 4000, TPixelFormat::pf8bit);
    std::vector<TRGBQuad> levels;
    for (int i = 0; i < 256; ++i) levels.push_back({uint8_t(i), uint8_t(i), uint8_t(i), 0});
    gray.SetPalette(levels);
    for (int y = 0; y < gray.Height(); ++y) {
        for (int x = 0; x < gray.Width(); ++x) gray.ScanLine(y)[x] = colour.ConstScanLine(y)[3 * x + 1];
    }
    for (auto _ : state) {
        window.InstallOpenedPicture(gray);
        QApplication::processEvents();
    }
}

void BM_OpenActualSize(benchmark::State& state) { TimeOpen(state, {false, 1.0}, false); }
void BM_OpenFitted(benchmark::State& state) { TimeOpen(state, {true, 1.0}, false); }
void BM_OpenFittedHalved(benchmark::State& state) { TimeOpen(state, {true, 1.0}, true); }

class TimeKeeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    void PrintRatio(const char* label, const std::string& ours, const std::string& peer) const {
        if (times_.count(ours) && times_.count(peer)) std::printf("ratio %s %.3f\n", label, times_.at(ours) / times_.at(peer));
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace
}  // namespace imgrectify::bench

int main(int argc, char** argv) {
    using namespace imgrectify::bench;
    const TWindowBenchmarkEnvironment environment;
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto add = [](const char* name, void (*function)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    };
    add("cli-info", BM_CliInfo);
    add("decode", BM_Decode);
    add("window-open-actual-size", BM_OpenActualSize);
    add("window-open-fitted", BM_OpenFitted);
    add("window-open-fitted-halved", BM_OpenFittedHalved);
    add("window-show-gray-fitted", BM_ShowGrayFitted);
    PhotoJpeg();  // written before the first timing
    TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();
    keeper.PrintRatio("open-24mp-actual-size", "window-open-actual-size", "cli-info");
    keeper.PrintRatio("open-24mp-fitted", "window-open-fitted", "cli-info");
    keeper.PrintRatio("open-24mp-fitted-halved", "window-open-fitted-halved", "cli-info");
    std::error_code ignored;
    std::filesystem::remove(PhotoJpeg(), ignored);
    return 0;
}
