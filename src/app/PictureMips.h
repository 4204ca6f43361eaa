#pragma once
// Pre-scaled copies of the working picture for drawing it zoomed out: level k holds the picture
// reduced 2^k times by averaging 2 x 2 blocks, so a fitted view of a big picture draws from a
// copy near its shown size instead of rescaling every pixel on each paint. The copies are made
// beside the window when a zoom first needs them, so that a picture just opened is shown at once:
// until they are in, the view draws from the picture itself, and it is told when they are ready.
#include <QImage>
#include <QObject>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "picture/Bitmap.h"

namespace imgrectify {

class TPictureMips {
public:
    // Starts the making of a picture's copies; by default on a thread of its own.
    using TRunner = std::function<void(std::function<void()> make)>;

    // `ready` is called on the thread that made this object when the copies of the picture of
    // the last Reset are in.
    explicit TPictureMips(std::function<void()> ready);
    ~TPictureMips();
    TPictureMips(const TPictureMips&) = delete;
    TPictureMips& operator=(const TPictureMips&) = delete;

    // Forgets the copies (stopping any being made); the next Level call needing them starts
    // making those of the new picture.
    void Reset(const TBitmap& picture);
    // The level to draw at a zoom below 1/2 (k >= 1 with 2^-k >= zoom, at most kLevels): null
    // when the zoom needs no reduced copy, there is no picture, or the copies are not in yet
    // (then their making is started, if it was not).
    const QImage* Level(double zoom, int& k);
    // Whether the copies of the current picture are in.
    bool Ready() const;
    // How the making is started: tests hold it back to see the view before the copies are in.
    void SetRunner(TRunner runner) { runner_ = std::move(runner); }

    // Levels made: the smallest zoom (1/32) draws from level 5.
    static constexpr int kLevels = 5;

private:
    struct TJob;

    void StartMaking();
    void StopMaking();

    std::function<void()> ready_;
    TRunner runner_;
    QObject receiver_;  // takes the news of finished copies on this object's thread
    TBitmap picture_;
    std::shared_ptr<TJob> job_;
    std::thread thread_;
    std::vector<QImage> levels_;  // levels_[k - 1] is level k, once in
};

// Half the image's size (rounded up), each pixel the mean of a 2 x 2 block (edge pixels
// repeated); colour in, QImage::Format_RGB32 out. Exposed for tests.
QImage HalfSize(const QImage& image);

// The picture halved the same way, as a pf32bit bitmap: for work off the user-interface thread
// that straightens from a reduced copy (the preview).
TBitmap HalfSize(const TBitmap& picture);

}  // namespace imgrectify
