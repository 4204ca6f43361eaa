#include "cli/ProgressBar.h"

#include <string>
#include <unistd.h>

namespace imgrectify {

namespace {

constexpr size_t kBarWidth = 30;

}  // namespace

TProgressBar::TProgressBar(std::FILE* stream, size_t total)
    : stream_(stream), total_(total), enabled_(isatty(fileno(stream)) == 1) {
    Draw();
}

TProgressBar::~TProgressBar() { Clear(); }

void TProgressBar::Clear() {
    if (!enabled_) return;
    std::fputs("\r\033[2K", stream_);
    std::fflush(stream_);
}

void TProgressBar::Draw() {
    if (!enabled_) return;
    const size_t filled = total_ == 0 ? kBarWidth : done_ * kBarWidth / total_;
    const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, ' ');
    std::fprintf(stream_, "\r[%s] %zu/%zu", bar.c_str(), done_, total_);
    std::fflush(stream_);
}

void TProgressBar::Advance() {
    if (done_ < total_) ++done_;
    Draw();
}

}  // namespace imgrectify
