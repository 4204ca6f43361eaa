#include "ork/orkwindows.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace imgrectify {

namespace {

// posix_spawn's file actions as an owned resource.
class TSpawnActions {
public:
    TSpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~TSpawnActions() {
        if (ok_) posix_spawn_file_actions_destroy(&actions_);
    }
    TSpawnActions(const TSpawnActions&) = delete;
    TSpawnActions& operator=(const TSpawnActions&) = delete;

    // The child's standard streams go nowhere: ShellOpen shows nothing, not even on a terminal.
    bool SilenceStreams() {
        for (int fd = 0; fd <= 2; ++fd) {
            const int flags = fd == 0 ? O_RDONLY : O_WRONLY;
            if (posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", flags, 0) != 0) return false;
        }
        return true;
    }
    bool ChangeDirectory(const std::string& directory) {
        return posix_spawn_file_actions_addchdir_np(&actions_, directory.c_str()) == 0;
    }
    bool Ok() const { return ok_; }
    const posix_spawn_file_actions_t* Get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

bool DirectoryExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

// Waits up to `wait` for the child's exit status; a child still running then is left to finish
// and reaped in the background, so it never lingers as a zombie.
bool ExitedWithSuccess(pid_t child, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0) return false;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return false;
}

bool Launch(const TShellOpener& opener, const std::string& name, const std::string& parameters) {
    // The opener would read a leading '-' as one of its options.
    if (name.empty() || name.front() == '-' || opener.program.empty()) return false;
    TSpawnActions actions;
    if (!actions.Ok() || !actions.SilenceStreams()) return false;
    const std::string directory = ShellWorkingDirectory(name);
    if (DirectoryExists(directory) && !actions.ChangeDirectory(directory)) return false;

    std::vector<std::string> arguments{opener.program, name};
    if (!parameters.empty()) arguments.push_back(parameters);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    const bool searchPath = opener.program.find('/') == std::string::npos;
    const int error = searchPath
        ? posix_spawnp(&child, opener.program.c_str(), actions.Get(), nullptr, argv.data(), environ)
        : posix_spawn(&child, opener.program.c_str(), actions.Get(), nullptr, argv.data(), environ);
    if (error != 0) return false;
    return ExitedWithSuccess(child, opener.wait);
}

}  // namespace

std::string ShellWorkingDirectory(const std::string& name) {
    const size_t last = name.find_last_of("\\:");
    return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

bool ShellOpen(const TShellOpener& opener, const std::string& name, const std::string& parameters,
               int /*showCommand*/) {
    try {
        return Launch(opener, name, parameters);
    } catch (...) {
        return false;  // a failure to open is an answer, never an error
    }
}

bool ShellOpen(const std::string& name, const std::string& parameters, int showCommand) {
    return ShellOpen(TShellOpener{}, name, parameters, showCommand);
}

}  // namespace imgrectify
