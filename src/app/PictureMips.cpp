#include "app/PictureMips.h"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "app/PictureImage.h"

namespace imgrectify {

namespace {

// Each output pixel the rounded mean of the 2 x 2 block at its place in rows a and b, whose
// pixels take `bytes` bytes with blue, green, red first; an odd last column repeats itself.
// The pixel size is a template argument so that the compiler unrolls the channels.
template <int Bytes>
void HalveRowPair(const uchar* a, const uchar* b, int inputWidth, uchar* out, int width) {
    const int whole = inputWidth / 2;
    for (int x = 0; x < whole; ++x) {
        const uchar* p = a + 2 * x * Bytes;
        const uchar* q = b + 2 * x * Bytes;
        for (int c = 0; c < 3; ++c) out[4 * x + c] = static_cast<uchar>((p[c] + p[Bytes + c] + q[c] + q[Bytes + c] + 2) / 4);
        out[4 * x + 3] = 255;
    }
    if (whole < width) {
        const uchar* p = a + 2 * whole * Bytes;
        const uchar* q = b + 2 * whole * Bytes;
        for (int c = 0; c < 3; ++c) out[4 * whole + c] = static_cast<uchar>((2 * p[c] + 2 * q[c] + 2) / 4);
        out[4 * whole + 3] = 255;
    }
}

// HalfSize, giving up (an empty image) once `stop` is set. Formats other than the two read
// directly are converted two rows at a time, never as a whole copy.
QImage Halved(const QImage& image, const std::atomic<bool>* stop) {
    const bool direct = image.format() == QImage::Format_BGR888 || image.format() == QImage::Format_RGB32;
    const int width = (image.width() + 1) / 2, height = (image.height() + 1) / 2;
    QImage half(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) return {};
        const int second = std::min(2 * y + 1, image.height() - 1);
        if (image.format() == QImage::Format_BGR888) {
            HalveRowPair<3>(image.constScanLine(2 * y), image.constScanLine(second), image.width(), half.scanLine(y), width);
        } else if (direct) {
            HalveRowPair<4>(image.constScanLine(2 * y), image.constScanLine(second), image.width(), half.scanLine(y), width);
        } else {
            const QImage rows = image.copy(0, 2 * y, image.width(), second - 2 * y + 1).convertToFormat(QImage::Format_RGB32);
            HalveRowPair<4>(rows.constScanLine(0), rows.constScanLine(rows.height() - 1), image.width(), half.scanLine(y), width);
        }
    }
    return half;
}

}  // namespace

QImage HalfSize(const QImage& image) { return Halved(image, nullptr); }

TBitmap HalfSize(const TBitmap& picture) {
    const QImage half = HalfSize(PictureArea(picture, QRect(0, 0, picture.Width(), picture.Height())));
    TBitmap bitmap(half.width(), half.height(), TPixelFormat::pf32bit);
    for (int y = 0; y < half.height(); ++y) {
        std::copy_n(half.constScanLine(y), 4 * static_cast<size_t>(half.width()), bitmap.ScanLine(y));
    }
    return bitmap;
}

struct TPictureMips::TJob {
    TBitmap picture;  // shares the pixels, which nobody changes in place while it does
    std::atomic<bool> stop{false};
    std::mutex lock;
    bool done = false;
    std::vector<QImage> levels;

    void Make() {
        std::vector<QImage> made;
        QImage from = PictureArea(picture, QRect(0, 0, picture.Width(), picture.Height()));
        for (int k = 1; k <= kLevels; ++k) {
            QImage level = Halved(made.empty() ? from : made.back(), &stop);
            if (level.isNull()) return;
            made.push_back(std::move(level));
        }
        const std::lock_guard<std::mutex> hold(lock);
        levels = std::move(made);
        done = true;
    }
};

TPictureMips::TPictureMips(std::function<void()> ready)
    : ready_(std::move(ready)), runner_([this](std::function<void()> make) { thread_ = std::thread(std::move(make)); }) {}

TPictureMips::~TPictureMips() { StopMaking(); }

void TPictureMips::StopMaking() {
    if (job_) job_->stop = true;
    if (thread_.joinable()) thread_.join();
    job_.reset();
}

void TPictureMips::Reset(const TBitmap& picture) {
    StopMaking();
    levels_.clear();
    picture_ = picture;  // shares the pixels
}

void TPictureMips::StartMaking() {
    auto job = std::make_shared<TJob>();
    job->picture = picture_;
    job_ = job;
    runner_([this, job] {
        job->Make();
        // Queued to this object's thread; a job replaced meanwhile says nothing.
        QMetaObject::invokeMethod(
            &receiver_,
            [this, job] {
                if (job == job_ && Ready()) ready_();
            },
            Qt::QueuedConnection);
    });
}

bool TPictureMips::Ready() const {
    if (!levels_.empty()) return true;
    if (!job_) return false;
    const std::lock_guard<std::mutex> hold(job_->lock);
    return job_->done;
}

const QImage* TPictureMips::Level(double zoom, int& k) {
    k = std::min(static_cast<int>(std::floor(std::log2(1.0 / zoom) + 1e-9)), kLevels);
    if (k < 1 || picture_.Empty()) return nullptr;
    if (!job_) StartMaking();
    if (levels_.empty()) {
        const std::lock_guard<std::mutex> hold(job_->lock);
        if (!job_->done) return nullptr;
        levels_ = std::move(job_->levels);
    }
    return &levels_[static_cast<size_t>(k - 1)];
}

}  // namespace imgrectify
