// The plain replay driver: linked with one fuzz target instead of libFuzzer, it feeds every file
// under the given paths to the target, so past findings are checked on every test run without
// clang. Beyond what the target itself checks it holds each input to the program's promises:
// a decoder never takes more memory than the memory limit, never hangs, never prints to the
// terminal and never ends the program. Time is a hang guard only (processor seconds of this
// process, wide enough for a sanitizer build on a loaded machine); inputs slower than the
// report mark are listed, not failed, since wall time depends on what else the machine does.
//   fuzz_replay_<target> [--limit SECONDS] [--report-slow SECONDS] [--memory MEGABYTES] PATH...
// PATHs are files or folders, walked recursively.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTarget.h"

// Present in sanitizer builds only: called before a sanitizer ends the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

// The one input being replayed, for the handlers that run when it ends the process.
struct TReplayState {
    char name[4096] = {};
    bool inside = false;
    int terminalOut = -1;  // the real standard output and error while the target's output is
    int terminalErr = -1;  // captured
    int capture = -1;   // the file that takes the target's output
};
TReplayState state;

void Say(int fd, const char* text) {
    const size_t length = std::strlen(text);
    for (size_t done = 0; done < length;) {
        const ssize_t n = ::write(fd, text + done, length - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// Puts standard output and error back on the terminal and shows what the target wrote.
void ReleaseCapture() {
    if (state.terminalErr < 0) return;
    ::dup2(state.terminalOut, STDOUT_FILENO);
    ::dup2(state.terminalErr, STDERR_FILENO);
    char buffer[4096];
    ::lseek(state.capture, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(state.capture, buffer, sizeof buffer - 1)) > 0;) {
        buffer[n] = '\0';
        Say(STDERR_FILENO, buffer);
    }
}

void OnSanitizerDeath() {
    ReleaseCapture();
    Say(STDERR_FILENO, "\nreplay: the report above came from ");
    Say(STDERR_FILENO, state.name);
    Say(STDERR_FILENO, "\n");
}

void OnTimeLimit(int) {
    ReleaseCapture();
    Say(STDERR_FILENO, "replay: over the time limit: ");
    Say(STDERR_FILENO, state.name);
    Say(STDERR_FILENO, "\n");
    ::_exit(1);
}

void OnExit() {
    if (!state.inside) return;
    ReleaseCapture();
    Say(STDERR_FILENO, "replay: the program was ended from inside the target: ");
    Say(STDERR_FILENO, state.name);
    Say(STDERR_FILENO, "\n");
    ::_exit(1);
}

std::vector<fs::path> InputsUnder(const std::vector<std::string>& paths) {
    std::vector<fs::path> inputs;
    for (const std::string& path : paths) {
        if (fs::is_directory(path)) {
            for (const auto& entry : fs::recursive_directory_iterator(path)) {
                if (entry.is_regular_file()) inputs.push_back(entry.path());
            }
        } else {
            inputs.emplace_back(path);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::vector<uint8_t> ReadInput(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        std::exit(2);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// SIGPROF once this process has used seconds more of processor time; 0 stops the clock.
void SetProcessorTimeLimit(unsigned seconds) {
    itimerval timer{};
    timer.it_value.tv_sec = seconds;
    ::setitimer(ITIMER_PROF, &timer, nullptr);
}

// Runs the target on one input with its output captured; false when it printed anything.
bool ReplayQuietly(const fs::path& path, const std::vector<uint8_t>& bytes, unsigned limitSeconds) {
    std::snprintf(state.name, sizeof state.name, "%s", path.c_str());
    std::fflush(nullptr);
    ::ftruncate(state.capture, 0);
    ::lseek(state.capture, 0, SEEK_SET);
    ::dup2(state.capture, STDOUT_FILENO);
    ::dup2(state.capture, STDERR_FILENO);
    state.inside = true;
    SetProcessorTimeLimit(limitSeconds);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    SetProcessorTimeLimit(0);
    state.inside = false;
    std::fflush(nullptr);
    const bool printed = ::lseek(state.capture, 0, SEEK_END) > 0;
    ReleaseCapture();
    return !printed;
}

// The process's peak resident memory so far.
long PeakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned limitSeconds = 60;
    double reportSeconds = 2;
    long limitMegabytes = 1024;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc) {
            limitSeconds = static_cast<unsigned>(std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--report-slow") == 0 && i + 1 < argc) {
            reportSeconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--memory") == 0 && i + 1 < argc) {
            limitMegabytes = std::atol(argv[++i]);
        } else {
            paths.emplace_back(argv[i]);
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "usage: %s [--limit SECONDS] [--report-slow SECONDS] [--memory MEGABYTES] PATH...\n",
                     argv[0]);
        return 2;
    }
    const std::vector<fs::path> inputs = InputsUnder(paths);
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs under the given paths\n");
        return 2;
    }

    state.terminalOut = ::dup(STDOUT_FILENO);
    state.terminalErr = ::dup(STDERR_FILENO);
    FILE* capture = std::tmpfile();
    if (state.terminalOut < 0 || state.terminalErr < 0 || capture == nullptr) return 2;
    state.capture = ::fileno(capture);
    std::atexit(OnExit);
    ::signal(SIGPROF, OnTimeLimit);
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(OnSanitizerDeath);

    double slowest = 0;
    std::string slowestName;
    for (const fs::path& path : inputs) {
        const std::vector<uint8_t> bytes = ReadInput(path);
        const auto start = std::chrono::steady_clock::now();
        if (!ReplayQuietly(path, bytes, limitSeconds)) {
            std::fprintf(stderr, "replay: the target printed while reading %s\n", path.c_str());
            return 1;
        }
        // The peak only grows: the first input that takes it over the limit is the one to blame.
        if (PeakMegabytes() > limitMegabytes) {
            std::fprintf(stderr, "replay: over %ld MB of memory while reading %s\n", limitMegabytes, path.c_str());
            return 1;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > slowest) slowest = seconds, slowestName = path.string();
        if (seconds > reportSeconds) std::printf("replay: slow (%.3f s, not a failure): %s\n", seconds, path.c_str());
    }
    std::printf("replayed %zu inputs; slowest %.3f s: %s; peak memory %ld MB\n", inputs.size(), slowest,
                slowestName.c_str(), PeakMegabytes());
    return 0;
}
