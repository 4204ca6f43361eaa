#include "picture/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ork/Error.h"
#include "ork/Format.h"
#include "picture/SystemFile.h"
#include "picture/TemporaryNames.h"

namespace imgrectify {
namespace {

// Carries the reason of a failed step up to the one place that names the user's file: an errno
// value, or a text where the system has none.
struct TSaveFailure {
    int error = 0;
    const char* text = nullptr;
};

[[noreturn]] void Fail(int error) { throw TSaveFailure{error}; }

std::string ReadLink(const std::string& path) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) Fail(errno);
        if (static_cast<size_t>(length) < buffer.size()) return {buffer.data(), static_cast<size_t>(length)};
        if (buffer.size() >= PATH_MAX) Fail(ENAMETOOLONG);
        buffer.resize(buffer.size() * 2);
    }
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The path whose file is to be replaced: the name itself, or the end of its chain of links
// (a link may point to a file that does not exist yet).
std::string FinalTarget(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        std::string target = ReadLink(current);
        if (!target.empty() && target[0] != '/') {
            const size_t slash = current.rfind('/');
            if (slash != std::string::npos) target = current.substr(0, slash + 1) + target;
        }
        current = target;
    }
    Fail(ELOOP);
}

std::string RandomTemporaryName(const std::string& folder, const std::string& target) {
    const size_t slash = target.rfind('/');
    // Cut so that the name stays within the 255 bytes a file name may have.
    const std::string base = (slash == std::string::npos ? target : target.substr(slash + 1)).substr(0, 200);
    std::random_device random;
    const unsigned long long tag = (static_cast<unsigned long long>(random()) << 32) ^ random();
    return folder + "/." + base + FormatText(".%016llx.tmp", tag);
}

// A temporary name in the folder that is removed again unless Keep() is called, also when
// Ctrl+C or SIGTERM ends the program meanwhile.
class TTemporaryName {
public:
    TTemporaryName() = default;
    TTemporaryName(const TTemporaryName&) = delete;
    TTemporaryName& operator=(const TTemporaryName&) = delete;
    ~TTemporaryName() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    void Set(std::string path) {
        path_ = std::move(path);
        held_.emplace(path_);
    }
    const std::string& Path() const { return path_; }
    void Keep() {
        path_.clear();
        held_.reset();
    }

private:
    std::string path_;
    std::optional<THeldTemporaryName> held_;  // after path_: given up once the file is gone
};

// Links the complete unnamed file fd into the folder under a fresh temporary name. False when
// /proc, through which the link is made, is not there.
bool LinkUnnamedFile(int fd, const std::string& folder, const std::string& target,
                     TTemporaryName& name) {
    const std::string self = FormatText("/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = RandomTemporaryName(folder, target);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            name.Set(std::move(candidate));
            return true;
        }
        if (errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0) return false;
        if (errno != EEXIST) Fail(errno);
    }
    Fail(EEXIST);
}

// A file in the folder without a name, so that a program killed while saving leaves nothing
// behind; not valid where the file system cannot make one.
TFileDescriptor OpenUnnamedFile(const std::string& folder) {
    TFileDescriptor file(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!file.Valid() && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Fail(errno);
    return file;
}

TFileDescriptor OpenNamedFile(const std::string& folder, const std::string& target,
                              TTemporaryName& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = RandomTemporaryName(folder, target);
        TFileDescriptor file(
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (file.Valid()) {
            name.Set(std::move(candidate));
            return file;
        }
        if (errno != EEXIST) Fail(errno);
    }
    Fail(EEXIST);
}

TSaveProgressHook saveProgressHook = nullptr;

// Writes in chunks, so that the progress hook sees a save in the middle of its writing.
void WriteAll(int fd, std::span<const uint8_t> bytes) {
    constexpr size_t kChunk = size_t{4} << 20;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, std::min(kChunk, bytes.size() - done));
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        done += static_cast<size_t>(written);
        if (saveProgressHook != nullptr && done < bytes.size()) saveProgressHook(done, bytes.size());
    }
}

// Gives the new file the old one's permission bits (and owner, where we may).
void KeepPermissions(int fd, const std::string& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
    struct stat fresh {};
    if (::fstat(fd, &fresh) == 0 && (fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid)) {
        // Only a privileged saver can give the file back to its owner; others keep it as theirs.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) Fail(errno);
}

// Best effort: makes the rename itself durable. The new content is already on the disk.
void SyncFolder(const std::string& folder) {
    TFileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Valid()) ::fsync(directory.Get());
}

// Writes the new content, with the old file's permissions, all the way to the disk.
void Fill(int fd, std::span<const uint8_t> bytes, const std::string& target) {
    WriteAll(fd, bytes);
    KeepPermissions(fd, target);
    if (::fsync(fd) != 0) Fail(errno);
}

// The rename would replace whatever the name holds, where writing into the file would fail or
// write through to a device: refuses what a direct write could not make the new picture file.
// Runs as the saver's effective ids, as opening the file would.
void CheckReplaceable(const std::string& target) {
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) return;  // a new file: creating it tells the reason
    if (S_ISDIR(status.st_mode)) Fail(EISDIR);
    if (!S_ISREG(status.st_mode)) throw TSaveFailure{0, "Not a regular file"};
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) Fail(errno);
}

void CheckLastComponent(const std::string& fileName) {
    if (fileName.empty()) Fail(ENOENT);
    if (fileName.back() == '/') Fail(EISDIR);
}

std::optional<TFileId> FileIdOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return TFileId{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

bool IsLink(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Refuses a write the plan did not foresee: target is where the name's links end now.
void CheckPlan(const TPlannedTarget* plan, const std::string& target) {
    if (plan == nullptr) return;
    if (IsLink(plan->fileName) && !plan->link) {
        throw TSaveFailure{0, "It became a symbolic link after the work started"};
    }
    const std::optional<TFileId> now = FileIdOf(target);
    if (!now) return;
    if (std::find(plan->untouchable.begin(), plan->untouchable.end(), *now) != plan->untouchable.end()) {
        throw TSaveFailure{0, "It leads to an input"};
    }
    if (plan->link && plan->file && *now != *plan->file) {
        throw TSaveFailure{0, "Its symbolic link leads to another file than when the work started"};
    }
}

void Replace(const std::string& fileName, std::span<const uint8_t> bytes, const TPlannedTarget* plan = nullptr) {
    CheckLastComponent(fileName);
    const std::string target = FinalTarget(fileName);
    CheckPlan(plan, target);
    CheckReplaceable(target);
    const std::string folder = FolderOf(target);
    TTemporaryName temporary;
    TFileDescriptor file = OpenUnnamedFile(folder);
    if (file.Valid()) {
        Fill(file.Get(), bytes, target);
        if (!LinkUnnamedFile(file.Get(), folder, target, temporary)) file = TFileDescriptor();
    }
    if (!file.Valid()) {
        file = OpenNamedFile(folder, target, temporary);
        Fill(file.Get(), bytes, target);
    }
    if (const int error = file.Close()) Fail(error);
    if (plan != nullptr && FinalTarget(fileName) != target) {
        throw TSaveFailure{0, "It became a symbolic link after the work started"};
    }
    CheckPlan(plan, target);
    if (::rename(temporary.Path().c_str(), target.c_str()) != 0) Fail(errno);
    temporary.Keep();
    SyncFolder(folder);
}

// Runs step, turning its failure into the user's message for fileName.
template <typename Step>
void NamingTheFile(const std::string& fileName, Step&& step) {
    try {
        step();
    } catch (const TSaveFailure& failure) {
        const std::string reason = failure.text ? failure.text : SystemErrorText(failure.error);
        throw Error(TMessage::CannotCreateFile, {fileName, reason});
    }
}

}  // namespace

void SetSaveProgressHook(TSaveProgressHook hook) { saveProgressHook = hook; }

void CheckSaveName(const std::string& fileName) {
    NamingTheFile(fileName, [&] { CheckLastComponent(fileName); });
}

void ReplaceFileAtomically(const std::string& fileName, std::span<const uint8_t> bytes) {
    NamingTheFile(fileName, [&] { Replace(fileName, bytes); });
}

TPlannedTarget PlanTarget(const std::string& fileName, const std::vector<std::string>& inputs) {
    TPlannedTarget plan{fileName, IsLink(fileName), std::nullopt, {}};
    try {
        plan.file = FileIdOf(FinalTarget(fileName));
    } catch (const TSaveFailure&) {
        // A chain of links that ends nowhere is refused when the write resolves it again.
    }
    // An input that is the planned file itself is the user's choice: one picture saved over itself.
    for (const std::string& input : inputs) {
        if (const auto id = FileIdOf(input); id && id != plan.file) plan.untouchable.push_back(*id);
    }
    return plan;
}

void ReplaceFileAtomically(const TPlannedTarget& plan, std::span<const uint8_t> bytes) {
    NamingTheFile(plan.fileName, [&] { Replace(plan.fileName, bytes, &plan); });
}

}  // namespace imgrectify
