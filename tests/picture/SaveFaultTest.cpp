// Saving under faults the program cannot prevent: a full disk, a read-only file system, a folder
// the user may not write, the program killed while it writes. Each time the old file keeps its
// bytes (compared by checksum), and no temporary file is left that could pass for a picture.
//
// The program under test runs as a child process where a fault needs one: this test program
// started with --save-helper NAME WIDTH HEIGHT saves a generated picture and reports the
// outcome on standard output. Tests that need root, mounts or setpriv skip where they cannot run.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ork/Error.h"
#include "picture/AtomicFile.h"
#include "picture/Codecs.h"
#include "picture/PictureFiles.h"

extern char** environ;

namespace imgrectify {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

constexpr const char* kHelperFlag = "--save-helper";
constexpr const char* kPausingHelperFlag = "--save-helper-pausing";
constexpr const char* kNamedPausingHelperFlag = "--save-helper-pausing-named";
constexpr const char* kOutcomePrefix = "save outcome: ";
constexpr const char* kPausedLine = "save paused mid-write";

// Installed in a pausing helper: stops its save for good after the first part is written,
// once it has said so, so that the test kills it at a known point of the writing.
void PauseMidWrite(uint64_t, uint64_t) {
    std::printf("%s\n", kPausedLine);
    std::fflush(stdout);
    for (;;) ::pause();
}

// Makes this process's file system unable to create unnamed files (open with O_TMPFILE fails
// with EOPNOTSUPP, as on file systems without them), so that saves write a named temporary
// file. False where the filter cannot be installed.
bool RefuseUnnamedFiles() {
#if defined(__x86_64__)
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),  // the flags' low half
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, __O_TMPFILE, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    return false;
#endif
}

// The picture every save of these tests writes, the same in the helper and in the test.
TBitmap ColourPicture(int width, int height) {
    TBitmap picture(width, height, TPixelFormat::pf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int i = 0; i < 3 * width; ++i) row[i] = static_cast<uint8_t>(i * 7 + y * 13);
    }
    return picture;
}

// The helper's whole work: "save outcome: saved" or "save outcome: <the error's message>".
int RunSaveHelper(const std::string& name, int width, int height) {
    std::string outcome = "saved";
    try {
        SavePictureToFile(ColourPicture(width, height), name);
    } catch (const Error& e) {
        outcome = e.what();
    }
    std::printf("%s%s\n", kOutcomePrefix, outcome.c_str());
    return 0;
}

TBytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const TBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uLong Checksum(const TBytes& bytes) {
    return crc32(crc32(0, nullptr, 0), bytes.data(), static_cast<uInt>(bytes.size()));
}

uLong ChecksumOf(const std::string& path) { return Checksum(ReadBytes(path)); }

// A fresh folder for one test, open to every user, removed with its content afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = ::testing::TempDir() + "save_fault_XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        ::chmod(path_.c_str(), 0755);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// A small tmpfs mounted for the test's duration; Mounted() is false where mounting is not allowed.
class TTmpfs {
public:
    TTmpfs(const std::string& folder, const char* size) : folder_(folder) {
        fs::create_directory(folder_);
        const std::string options = std::string("size=") + size + ",mode=0755";
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        if (!mounted_) reason_ = std::strerror(errno);
    }
    TTmpfs(const TTmpfs&) = delete;
    TTmpfs& operator=(const TTmpfs&) = delete;
    ~TTmpfs() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    const std::string& Reason() const { return reason_; }
    bool MakeReadOnly() {
        return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                       nullptr) == 0;
    }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string reason_;
};

std::string SaveError(const TBitmap& picture, const std::string& name) {
    try {
        SavePictureToFile(picture, name);
    } catch (const Error& e) {
        return e.what();
    }
    return "saved";
}

std::string CannotCreate(const std::string& name, const char* reason) {
    return "Cannot create file \"" + name + "\". " + reason;
}

// A helper process: this program saving a picture, optionally run through another program
// (setpriv) first. Its standard output is collected through a pipe.
class THelper {
public:
    THelper(std::vector<std::string> prefix, const std::string& name, int width, int height,
            const char* flag = kHelperFlag) {
        std::vector<std::string> arguments = std::move(prefix);
        arguments.insert(arguments.end(), {fs::read_symlink("/proc/self/exe").string(), flag, name,
                                           std::to_string(width), std::to_string(height)});
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        spawned_ = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        output_ = pipeEnds[0];
    }
    THelper(const THelper&) = delete;
    THelper& operator=(const THelper&) = delete;
    ~THelper() {
        if (spawned_ && !waited_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        ::close(output_);
    }

    bool Spawned() const { return spawned_; }
    pid_t Pid() const { return pid_; }

    // The wait status.
    int Wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        waited_ = true;
        return status;
    }

    // The outcome line the helper printed, or nothing when it did not get that far.
    std::optional<std::string> Outcome() {
        ReadUntil(nullptr);
        const size_t at = text_.find(kOutcomePrefix);
        if (at == std::string::npos) return std::nullopt;
        const size_t start = at + std::strlen(kOutcomePrefix);
        return text_.substr(start, text_.find('\n', start) - start);
    }

    // Reads the helper's output until it holds line; false when the output ends first.
    bool WaitForLine(const char* line) { return ReadUntil(line); }

private:
    // Reads until the output holds text (or, for null, until it ends).
    bool ReadUntil(const char* text) {
        char buffer[4096];
        while (text == nullptr || text_.find(text) == std::string::npos) {
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n <= 0) return false;
            text_.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    pid_t pid_ = -1;
    int output_ = -1;
    bool spawned_ = false;
    bool waited_ = false;
    std::string text_;
};

// ---- a full disk and a read-only file system ----

TEST(SaveUnderFaults, FullDiskKeepsTheOldFileAndLeavesNothingBehind) {
    ScratchFolder scratch;
    const std::string disk = scratch / "disk";
    TTmpfs tmpfs(disk, "64k");
    if (!tmpfs.Mounted()) GTEST_SKIP() << "cannot mount a 64 KiB tmpfs here: " << tmpfs.Reason();
    const std::string old = disk + "/old.bmp";
    WriteBytes(old, WriteBmp(ColourPicture(8, 8)));
    const uLong oldChecksum = ChecksumOf(old);
    // 120,054 bytes of BMP: more than the whole file system holds.
    const TBitmap large = ColourPicture(200, 200);
    for (const std::string& name : {old, disk + "/new.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SaveError(large, name), CannotCreate(name, "No space left on device"));
        EXPECT_EQ(ChecksumOf(old), oldChecksum);
        EXPECT_EQ(NamesIn(disk), std::set<std::string>{"old.bmp"});
    }
    // The file system is not left full: a picture that fits is saved over the old one.
    EXPECT_EQ(SaveError(ColourPicture(20, 20), old), "saved");
    EXPECT_EQ(ReadBytes(old), WriteBmp(ColourPicture(20, 20)));
}

TEST(SaveUnderFaults, ReadOnlyFileSystemKeepsTheOldFile) {
    ScratchFolder scratch;
    const std::string disk = scratch / "disk";
    TTmpfs tmpfs(disk, "1m");
    if (!tmpfs.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << tmpfs.Reason();
    const std::string old = disk + "/old.png";
    WriteBytes(old, WritePng(ColourPicture(8, 8)));
    const uLong oldChecksum = ChecksumOf(old);
    ASSERT_TRUE(tmpfs.MakeReadOnly()) << std::strerror(errno);
    for (const std::string& name : {old, disk + "/new.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SaveError(ColourPicture(4, 4), name), CannotCreate(name, "Read-only file system"));
    }
    EXPECT_EQ(ChecksumOf(old), oldChecksum);
    EXPECT_EQ(NamesIn(disk), std::set<std::string>{"old.png"});
}

constexpr uid_t kNobody = 65534;

// The outcome of saving a 4 x 4 picture as a user without privileges: this process when it is
// one, else a helper run as the user nobody, since root may write anywhere. Nothing, with the
// reason in skipped, where the helper cannot run.
std::optional<std::string> SaveUnprivileged(const std::string& name, std::string& skipped) {
    if (::geteuid() != 0) return SaveError(ColourPicture(4, 4), name);
    const std::string id = std::to_string(kNobody);
    THelper helper({"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"}, name, 4, 4);
    if (!helper.Spawned()) {
        skipped = "setpriv is not available";
        return std::nullopt;
    }
    const int status = helper.Wait();
    std::optional<std::string> outcome = helper.Outcome();
    if (!outcome) {
        skipped = "this test program cannot run as user nobody here (wait status " + std::to_string(status) +
                  "); its folders may not be open to other users";
    }
    return outcome;
}

// ---- a folder without write rights, a file without write rights ----

TEST(SaveUnderFaults, FolderWithoutWriteRightsKeepsTheOldFile) {
    ScratchFolder scratch;
    const std::string folder = scratch / "locked";
    fs::create_directory(folder);
    const std::string old = folder + "/old.bmp";
    WriteBytes(old, WriteBmp(ColourPicture(8, 8)));
    const uLong oldChecksum = ChecksumOf(old);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(old.c_str(), 0666), 0);  // the file itself may be written: only the folder refuses

    for (const std::string& name : {old, folder + "/new.png"}) {
        SCOPED_TRACE(name);
        std::string skipped;
        const std::optional<std::string> outcome = SaveUnprivileged(name, skipped);
        if (!outcome) GTEST_SKIP() << skipped;
        EXPECT_EQ(*outcome, CannotCreate(name, "Permission denied"));
    }
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(ChecksumOf(old), oldChecksum);
    EXPECT_EQ(NamesIn(folder), std::set<std::string>{"old.bmp"});
}

// Writing into a read-only file fails, so replacing it must fail too, even where the folder
// would let the saver rename a new file over it: the saver's own read-only file, and another
// user's (when the test runs as root, the saver is nobody and root owns the other file).
TEST(SaveUnderFaults, FileWithoutWriteRightsKeepsItsBytes) {
    ScratchFolder scratch;
    const std::string folder = scratch / "shared";
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    std::vector<std::string> names = {folder + "/own.bmp"};
    if (::geteuid() == 0) names.push_back(folder + "/others.png");
    std::vector<uLong> checksums;
    for (const std::string& name : names) {
        WriteBytes(name, WriteBmp(ColourPicture(8, 8)));
        if (::geteuid() == 0 && name.ends_with("own.bmp")) {
            ASSERT_EQ(::chown(name.c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
        checksums.push_back(ChecksumOf(name));
    }
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        std::string skipped;
        const std::optional<std::string> outcome = SaveUnprivileged(names[i], skipped);
        if (!outcome) GTEST_SKIP() << skipped;
        EXPECT_EQ(*outcome, CannotCreate(names[i], "Permission denied"));
        EXPECT_EQ(ChecksumOf(names[i]), checksums[i]);
    }
    std::set<std::string> expected;
    for (const std::string& name : names) expected.insert(fs::path(name).filename().string());
    EXPECT_EQ(NamesIn(folder), expected);
}

// ---- killed while saving ----

// A name a killed save may leave: hidden and ending in ".tmp", so no one takes it for the
// picture and no picture extension selects it.
bool IsHiddenTemporary(const std::string& name) {
    return name.size() > 5 && name[0] == '.' && name.ends_with(".tmp");
}

void ExpectOnlyHiddenTemporariesBeside(const std::string& folder, const std::string& kept) {
    for (const std::string& name : NamesIn(folder)) {
        if (name == kept) continue;
        EXPECT_TRUE(IsHiddenTemporary(name)) << "left behind: " << name;
    }
}

constexpr int kKillWidth = 4000;
constexpr int kKillHeight = 3000;  // 36 MB of BMP: tens of milliseconds of writing

// A folder holding old.bmp, a small picture that a save is about to replace.
struct TOldPicture {
    ScratchFolder scratch;
    std::string folder = scratch / "pictures";
    std::string old = folder + "/old.bmp";
    uLong oldChecksum = 0;
    TOldPicture() {
        fs::create_directory(folder);
        WriteBytes(old, WriteBmp(ColourPicture(8, 8)));
        oldChecksum = ChecksumOf(old);
    }
};

TEST(SaveUnderFaults, KilledWhileWritingKeepsTheOldFile) {
    const TOldPicture picture;
    const std::string& folder = picture.folder;
    const std::string& old = picture.old;
    const uLong oldChecksum = picture.oldChecksum;

    // The helper stops after the first part of the new file is written and is killed there.
    THelper helper({}, old, kKillWidth, kKillHeight, kPausingHelperFlag);
    ASSERT_TRUE(helper.Spawned());
    ASSERT_TRUE(helper.WaitForLine(kPausedLine)) << "the save ended without writing in parts";
    ::kill(helper.Pid(), SIGKILL);
    const int status = helper.Wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(ChecksumOf(old), oldChecksum);
    ExpectOnlyHiddenTemporariesBeside(folder, "old.bmp");
}

// Ctrl+C (or SIGTERM) while a named temporary file is written removes it before the program
// ends as the signal ends it.
TEST(SaveUnderFaults, InterruptedWhileWritingANamedTemporaryLeavesNothingBehind) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const TOldPicture picture;
        const std::string& folder = picture.folder;
        const std::string& old = picture.old;
        const uLong oldChecksum = picture.oldChecksum;

        THelper helper({}, old, kKillWidth, kKillHeight, kNamedPausingHelperFlag);
        ASSERT_TRUE(helper.Spawned());
        if (!helper.WaitForLine(kPausedLine)) {
            if (helper.Outcome() == "no filter") GTEST_SKIP() << "cannot refuse unnamed files here";
            FAIL() << "the save ended without writing in parts";
        }
        ASSERT_EQ(NamesIn(folder).size(), 2u) << "the named temporary file is there while the save writes";
        ::kill(helper.Pid(), signal);
        const int status = helper.Wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        EXPECT_EQ(ChecksumOf(old), oldChecksum);
        EXPECT_EQ(NamesIn(folder), std::set<std::string>{"old.bmp"});
    }
}

// Killed at any moment, the file is either the old one or the whole new one.
TEST(SaveUnderFaults, KilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    ScratchFolder scratch;
    const std::string folder = scratch / "pictures";
    fs::create_directory(folder);
    const std::string name = folder + "/photo.bmp";
    const TBytes oldBytes = WriteBmp(ColourPicture(8, 8));
    const uLong oldChecksum = Checksum(oldBytes);
    const uLong newChecksum = Checksum(WriteBmp(ColourPicture(kKillWidth, kKillHeight)));

    // How long a whole save takes here, then kills spread over that time.
    WriteBytes(name, oldBytes);
    const auto start = std::chrono::steady_clock::now();
    {
        THelper whole({}, name, kKillWidth, kKillHeight);
        ASSERT_TRUE(whole.Spawned());
        whole.Wait();
        ASSERT_EQ(whole.Outcome(), "saved");
    }
    const auto duration = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(ChecksumOf(name), newChecksum);

    constexpr int kMoments = 8;
    for (int moment = 1; moment <= kMoments; ++moment) {
        SCOPED_TRACE(moment);
        WriteBytes(name, oldBytes);
        THelper helper({}, name, kKillWidth, kKillHeight);
        ASSERT_TRUE(helper.Spawned());
        std::this_thread::sleep_for(duration * moment / (kMoments + 1));
        ::kill(helper.Pid(), SIGKILL);
        helper.Wait();
        const uLong now = ChecksumOf(name);
        EXPECT_TRUE(now == oldChecksum || now == newChecksum) << "a torn file after a kill";
        ExpectOnlyHiddenTemporariesBeside(folder, "photo.bmp");
    }
}

}  // namespace
}  // namespace imgrectify

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], imgrectify::kHelperFlag) == 0) {
        return imgrectify::RunSaveHelper(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    }
    if (argc == 5 && std::strcmp(argv[1], imgrectify::kNamedPausingHelperFlag) == 0) {
        if (!imgrectify::RefuseUnnamedFiles()) {
            std::printf("%sno filter\n", imgrectify::kOutcomePrefix);
            return 0;
        }
        imgrectify::SetSaveProgressHook(imgrectify::PauseMidWrite);
        return imgrectify::RunSaveHelper(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    }
    if (argc == 5 && std::strcmp(argv[1], imgrectify::kPausingHelperFlag) == 0) {
        imgrectify::SetSaveProgressHook(imgrectify::PauseMidWrite);
        return imgrectify::RunSaveHelper(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
