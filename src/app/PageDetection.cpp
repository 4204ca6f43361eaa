#include "app/PageDetection.h"

#include <QtConcurrent/QtConcurrentRun>
#include "detect/DetectPage.h"

namespace imgrectify {

namespace {

TPageFinder pageFinder;

}  // namespace

void SetPageFinder(TPageFinder finder) { pageFinder = std::move(finder); }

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
    watcher_.setFuture(QtConcurrent::run([picture, finder = pageFinder] { return finder ? finder(picture) : DetectPage(picture); }));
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
    const std::optional<TPageOutline> outline = watcher_.result();
    if (outline) {
        emit Found(*outline);
    } else {
        emit NotFound();
    }
}

}  // namespace imgrectify
