#include "picture/SystemFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace imgrectify {

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

TFileDescriptor::~TFileDescriptor() { Close(); }

int TFileDescriptor::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int TFileDescriptor::Close() {
    if (fd_ < 0) return 0;
    // Linux releases the descriptor even when close reports an error, so it is never retried.
    const int result = ::close(Release());
    return result == 0 ? 0 : errno;
}

std::string SystemErrorText(int error) {
    char buffer[256];
    // The GNU strerror_r returns the text, which need not be in buffer.
    return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace imgrectify
