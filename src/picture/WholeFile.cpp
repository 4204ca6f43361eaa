#include "picture/WholeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ork/Error.h"
#include "picture/SystemFile.h"

namespace imgrectify {
namespace {

[[noreturn]] void FailOpen(const std::string& path, int error) {
    throw Error(TMessage::CannotOpenFile, {path, SystemErrorText(error)});
}

// Opens without blocking, so that a name of a FIFO or device fails instead of waiting.
TFileDescriptor OpenRegularFile(const std::string& path, uint64_t& size) {
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.Valid()) FailOpen(path, errno);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) FailOpen(path, errno);
    if (S_ISDIR(status.st_mode)) FailOpen(path, EISDIR);
    if (!S_ISREG(status.st_mode)) FailOpen(path, ENODEV);
    if (static_cast<uint64_t>(status.st_size) > kMaxPictureFileSize) FailOpen(path, EFBIG);
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) FailOpen(path, errno);
    size = static_cast<uint64_t>(status.st_size);
    return file;
}

// Reads up to count bytes into buffer, retrying on interruption; 0 means end of file.
size_t ReadSome(const std::string& path, int fd, uint8_t* buffer, size_t count) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, count);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EINTR) FailOpen(path, errno);
    }
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    uint64_t expected = 0;
    const TFileDescriptor file = OpenRegularFile(path, expected);
    std::vector<uint8_t> bytes(static_cast<size_t>(expected));
    size_t filled = 0;
    while (filled < bytes.size()) {
        const size_t got = ReadSome(path, file.Get(), bytes.data() + filled, bytes.size() - filled);
        if (got == 0) break;
        filled += got;
    }
    bytes.resize(filled);
    // A file that grew since fstat is read on to its end, up to the limit.
    uint8_t more[65536];
    while (const size_t got = ReadSome(path, file.Get(), more, sizeof more)) {
        if (bytes.size() + got > kMaxPictureFileSize) FailOpen(path, EFBIG);
        bytes.insert(bytes.end(), more, more + got);
    }
    return bytes;
}

}  // namespace imgrectify
