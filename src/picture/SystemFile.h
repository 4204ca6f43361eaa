#pragma once
// Small helpers over POSIX files shared by opening and saving: an owned descriptor and the
// system's text for an errno value.
#include <string>

namespace imgrectify {

// Owns one open file descriptor; closes it when it goes out of scope.
class TFileDescriptor {
public:
    TFileDescriptor() = default;
    explicit TFileDescriptor(int fd) : fd_(fd) {}
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    TFileDescriptor(TFileDescriptor&& other) noexcept : fd_(other.Release()) {}
    TFileDescriptor& operator=(TFileDescriptor&& other) noexcept;
    ~TFileDescriptor();

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release();
    // Closes now; returns 0, or the errno of a failed close.
    int Close();

private:
    int fd_ = -1;
};

// strerror's text for an errno value, safe to call from any thread.
std::string SystemErrorText(int error);

}  // namespace imgrectify
