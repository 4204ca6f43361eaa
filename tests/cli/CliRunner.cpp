#include "CliRunner.h"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace imgrectify::testing {

namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything written to a pseudo-terminal's other side until that side is closed by all.
std::string DrainTerminal(int master) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return text;  // EIO once the child has closed its side
        }
    }
}

class TSpawnActions {
public:
    TSpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~TSpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* Get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

TRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& workDir, bool stderrOnTerminal) {
    TTempFolder capture;
    const std::filesystem::path outFile = capture / "stdout";
    const std::filesystem::path errFile = capture / "stderr";
    int master = -1;
    int slave = -1;
    if (stderrOnTerminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }

    TSpawnActions actions;
    posix_spawn_file_actions_addopen(actions.Get(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.Get(), 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (stderrOnTerminal) {
        posix_spawn_file_actions_adddup2(actions.Get(), slave, 2);
        posix_spawn_file_actions_addclose(actions.Get(), master);
        posix_spawn_file_actions_addclose(actions.Get(), slave);
    } else {
        posix_spawn_file_actions_addopen(actions.Get(), 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawn_file_actions_addchdir_np(actions.Get(), workDir.c_str());
    std::vector<std::string> argv = {std::filesystem::absolute(program).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argvPointers;
    for (std::string& arg : argv) argvPointers.push_back(arg.data());
    argvPointers.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argvPointers[0], actions.Get(), nullptr, argvPointers.data(), environ);
    TRunResult result;
    if (stderrOnTerminal) {
        close(slave);
        if (spawned == 0) result.err = DrainTerminal(master);
        close(master);
    }
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadText(outFile);
    if (!stderrOnTerminal) result.err = ReadText(errFile);
    return result;
}

TRunResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                  bool stderrOnTerminal) {
    return RunProgram(IMGRECTIFY_CLI_PATH, args, workDir, stderrOnTerminal);
}

TTempFolder::TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "imgrectify-cli-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TTempFolder::~TTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    const std::string text = ReadText(path);
    return {text.begin(), text.end()};
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace imgrectify::testing
