#pragma once
// A one-line progress bar on a terminal: "[#########           ] 9/20".
#include <cstddef>
#include <cstdio>

namespace imgrectify {

class TProgressBar {
public:
    // Draws on stream only when it is a terminal; otherwise every call does nothing, so logs
    // and pipes stay free of carriage returns.
    TProgressBar(std::FILE* stream, size_t total);
    ~TProgressBar();
    TProgressBar(const TProgressBar&) = delete;
    TProgressBar& operator=(const TProgressBar&) = delete;

    // Clears the bar's line so that a message can be printed in its place; Draw puts it back.
    void Clear();
    void Draw();
    void Advance();

private:
    std::FILE* stream_;
    size_t total_;
    size_t done_ = 0;
    bool enabled_;
};

}  // namespace imgrectify
