// Times encoding a 24-megapixel photo (6000 x 4000) as Save does: PNG on one thread and with the
// threaded writer (the window's and the command line's way), JPEG, and WebP at quality 90 on one thread and
// with libwebp's helper thread. Beside them, in the same run: the PNG a general image library
// writes at compression level 7 (PngPeer.h), OpenCV's `imwrite` at IMWRITE_PNG_COMPRESSION 7
// (when its image codecs were found at configure time), and the `cwebp -q 90 -mt` program on the same
// picture (when it is installed: Debian's webp package), read from a PPM file so that decoding
// its input costs it little. Ends with "ratio png-24mp R" (against imwrite, or without it against
// the libpng equivalent) and "ratio webp-24mp R", our time over the peer's, each followed by both
// files' sizes.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#ifdef IMGRECTIFY_HAVE_IMGCODECS
#include <opencv2/imgcodecs.hpp>
#endif

#include "PngPeer.h"
#include "SyntheticPhoto.h"
#include "picture/Codecs.h"
#include "picture/PictureMetadata.h"

extern char** environ;

namespace imgrectify::bench {
namespace {

const TBitmap& Photo() {
    static const TBitmap photo = SyntheticPhoto(6000, 4000);
    return photo;
}

void Encode(benchmark::State& state, std::vector<uint8_t> (*encode)(const TBitmap&)) {
    size_t bytes = 0;
    for (auto _ : state) bytes = encode(Photo()).size();
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_SavePngOneThread(benchmark::State& state) { Encode(state, WritePng); }
void BM_SavePngThreaded(benchmark::State& state) {
    Encode(state, [](const TBitmap& picture) { return WritePngThreaded(picture, {}, 0); });
}
void BM_PngPeer(benchmark::State& state) { Encode(state, PeerPng); }
#ifdef IMGRECTIFY_HAVE_IMGCODECS
// imwrite into a file, as it is used; writing the file adds little beside the encoding.
void BM_OpenCvImwrite(benchmark::State& state) {
    const TBitmap& photo = Photo();
    const cv::Mat pixels(photo.Height(), photo.Width(), CV_8UC3, const_cast<uint8_t*>(photo.ConstBits()), photo.Stride());
    const std::string output = (std::filesystem::temp_directory_path() / "bench_save_imwrite.png").string();
    for (auto _ : state) cv::imwrite(output, pixels, {cv::IMWRITE_PNG_COMPRESSION, 7});
    std::error_code ignored;
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(output, ignored)) / 1e6;
    std::filesystem::remove(output, ignored);
}
#endif
void BM_SaveJpeg(benchmark::State& state) { Encode(state, WriteJpeg); }
void BM_SaveWebp(benchmark::State& state) { Encode(state, WriteWebp); }
void BM_SaveWebpEveryCore(benchmark::State& state) {
    Encode(state, [](const TBitmap& picture) { return WriteWebpThreaded(picture, {}, 0); });
}

// The photo as a binary PPM in the temporary folder, written once.
std::filesystem::path PhotoPpm() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path name = std::filesystem::temp_directory_path() / "bench_save_photo.ppm";
        const TBitmap& photo = Photo();
        std::ofstream out(name, std::ios::binary);
        out << "P6\n" << photo.Width() << ' ' << photo.Height() << "\n255\n";
        std::string row(3 * static_cast<size_t>(photo.Width()), '\0');
        for (int y = 0; y < photo.Height(); ++y) {
            const uint8_t* p = photo.ConstScanLine(y);
            for (int x = 0; x < photo.Width(); ++x) {
                row[3 * x] = static_cast<char>(p[3 * x + 2]);
                row[3 * x + 1] = static_cast<char>(p[3 * x + 1]);
                row[3 * x + 2] = static_cast<char>(p[3 * x]);
            }
            out.write(row.data(), static_cast<std::streamsize>(row.size()));
        }
        return name;
    }();
    return path;
}

// Runs the program with its arguments; its exit status, or -1 when it cannot be started.
int Run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void BM_Cwebp(benchmark::State& state) {
    const std::string input = PhotoPpm().string();
    const std::string output = (std::filesystem::temp_directory_path() / "bench_save_cwebp.webp").string();
    for (auto _ : state) {
        if (Run({"cwebp", "-quiet", "-q", "90", "-mt", input, "-o", output}) != 0) {
            state.SkipWithError("cwebp did not run (Debian's webp package has it)");
            break;
        }
    }
    std::error_code ignored;
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(output, ignored)) / 1e6;
    std::filesystem::remove(output, ignored);
}

// Keeps each benchmark's mean time and file size for the closing comparison lines.
class TimeKeeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            times_[run.run_name.function_name] = run.GetAdjustedRealTime();
            const auto size = run.counters.find("MB");
            if (size != run.counters.end()) sizes_[run.run_name.function_name] = size->second.value;
        }
    }
    void PrintRatio(const char* label, const std::string& ours, const std::string& peer) const {
        if (!times_.count(ours) || !times_.count(peer)) return;
        std::printf("ratio %s %.3f\n", label, times_.at(ours) / times_.at(peer));
        if (sizes_.count(ours) && sizes_.count(peer) && sizes_.at(peer) > 0) {
            std::printf("size %s %.3f MB against %.3f MB (%+.2f%%)\n", label, sizes_.at(ours), sizes_.at(peer),
                        100.0 * (sizes_.at(ours) / sizes_.at(peer) - 1.0));
        }
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, double> sizes_;
};

}  // namespace
}  // namespace imgrectify::bench

int main(int argc, char** argv) {
    using namespace imgrectify::bench;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    struct TEncoding {
        const char* name;
        void (*function)(benchmark::State&);
    };
    const TEncoding encodings[] = {{"png-one-thread", BM_SavePngOneThread},   {"png-threaded", BM_SavePngThreaded},
                                   {"png-peer-level-7", BM_PngPeer},          {"jpeg", BM_SaveJpeg},                     {"webp-one-thread", BM_SaveWebp},
                                   {"webp-every-core", BM_SaveWebpEveryCore}, {"cwebp-mt", BM_Cwebp}};
    const auto add = [](const char* name, void (*function)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    };
    for (const TEncoding& e : encodings) add(e.name, e.function);
#ifdef IMGRECTIFY_HAVE_IMGCODECS
    add("png-opencv-imwrite", BM_OpenCvImwrite);
    const char* pngPeer = "png-opencv-imwrite";
#else
    const char* pngPeer = "png-peer-level-7";
#endif
    TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();
    keeper.PrintRatio("png-24mp", "png-threaded", pngPeer);
    keeper.PrintRatio("png-24mp-to-libpng-level-7", "png-threaded", "png-peer-level-7");
    keeper.PrintRatio("webp-24mp", "webp-every-core", "cwebp-mt");
    keeper.PrintRatio("png-threaded-to-one-thread", "png-threaded", "png-one-thread");
    std::filesystem::remove(PhotoPpm());
    return 0;
}
