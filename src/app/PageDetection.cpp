#include "app/PageDetection.h"

#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "detect/DetectPage.h"

namespace imgrectify {

std::optional<TQuad> DetectedQuad(const TBitmap& picture) {
    const auto outline = DetectPage(picture);
    if (!outline) return std::nullopt;
    TQuad quad;
    for (int i = 0; i < 4; ++i) {
        quad.SetCorner(i + 1, static_cast<int32_t>(std::lround(outline->corners[i].X)),
                       static_cast<int32_t>(std::lround(outline->corners[i].Y)));
    }
    return quad;
}

TPageDetection::TPageDetection(QObject* parent) : QObject(parent) {
    connect(&watcher_, &QFutureWatcherBase::finished, this, &TPageDetection::Finished);
}

// The thread pool's run must not outlive the watcher it reports to.
TPageDetection::~TPageDetection() { watcher_.waitForFinished(); }

void TPageDetection::Start(const TBitmap& picture) {
    cancelled_ = false;
    if (watcher_.isRunning()) {
        next_ = picture;
        return;
    }
    watcher_.setFuture(QtConcurrent::run([picture] { return DetectedQuad(picture); }));
}

bool TPageDetection::Running() const { return watcher_.isRunning() || next_.has_value(); }

void TPageDetection::Cancel() {
    next_.reset();
    cancelled_ = true;
}

void TPageDetection::Finished() {
    if (next_) {
        const TBitmap picture = std::move(*next_);
        next_.reset();
        Start(picture);
        return;
    }
    if (cancelled_) return;
    const std::optional<TQuad> quad = watcher_.result();
    if (quad) {
        emit Found(*quad);
    } else {
        emit NotFound();
    }
}

}  // namespace imgrectify
