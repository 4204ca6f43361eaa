#include "app/PreviewPane.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <vector>

#include "app/PictureImage.h"
#include "app/PictureMips.h"
#include "document/PreviewStep.h"
#include "engine/SortCorners.h"

namespace imgrectify {

namespace {

// From the viewport's edges, in screen pixels.
constexpr int kMargin = 8;

bool SameSizing(const TSizing& a, const TSizing& b) {
    return a.mode == b.mode && a.ratio == b.ratio && a.width == b.width && a.height == b.height &&
           a.focalLength35mm == b.focalLength35mm;
}

}  // namespace

// One picture and its halved copies. Only the job running reads or extends it, and jobs run one
// at a time.
struct TPreviewPane::TSource {
    TBitmap picture;
    std::vector<TBitmap> halves;  // halves[k - 1] is the picture reduced 2^k times

    const TBitmap& Reduced(int reduction) {
        if (reduction <= 1) return picture;
        size_t k = 0;
        while ((1 << (k + 1)) <= reduction) ++k;
        while (halves.size() < k) {
            halves.push_back(HalfSize(halves.empty() ? picture : halves.back()));
        }
        return halves[k - 1];
    }
};

TPreviewPane::TPreviewPane(QWidget* viewport) : QWidget(viewport) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    viewport->installEventFilter(this);
    connect(&watcher_, &QFutureWatcher<TBitmap>::finished, this, &TPreviewPane::Finished);
    hide();
}

// The pool's job must not outlive the watcher it reports to.
TPreviewPane::~TPreviewPane() { watcher_.waitForFinished(); }

void TPreviewPane::SetEnabled(bool on) {
    enabled_ = on;
    asked_.reset();
    if (on) return;
    waiting_.reset();
    source_.reset();
    preview_ = TBitmap();
    hide();
}

bool TPreviewPane::Same(const TAsked& a, const TAsked& b) {
    return a.pictureId == b.pictureId && a.corners == b.corners && a.options.filter == b.options.filter &&
           SameSizing(a.options.sizing, b.options.sizing);
}

void TPreviewPane::Request(const TBitmap& picture, int pictureId, const std::optional<std::array<TPointF, 4>>& corners,
                           const TStraightenOptions& options) {
    if (!enabled_) return;
    const TAsked asked{pictureId, corners, options};
    if (asked_ && Same(*asked_, asked)) return;
    asked_ = asked;
    if (!corners || picture.Empty()) {
        waiting_.reset();
        preview_ = TBitmap();
        hide();
        return;
    }
    if (!source_ || !source_->picture.SharesPixelsWith(picture)) {
        source_ = std::make_shared<TSource>();
        source_->picture = picture;
    }
    std::array<TPointF, 4> sorted = *corners;
    SortCorners(sorted);
    waiting_ = TJob{source_, pictureId, sorted, options};
    StartNext();
}

void TPreviewPane::StartNext() {
    if (!waiting_ || running_) return;
    TJob job = std::move(*waiting_);
    waiting_.reset();
    runningPictureId_ = job.pictureId;
    running_ = true;
    watcher_.setFuture(QtConcurrent::run([job = std::move(job)] {
        TSource& source = *job.source;
        const int reduction = PreviewReduction(job.corners);
        return StraightenPreview(source.Reduced(reduction), reduction, source.picture.Width(), source.picture.Height(),
                                 job.corners, job.options);
    }));
}

void TPreviewPane::Finished() {
    running_ = false;
    // While a corner moves each answer is one request behind, and still shown: the newest follows.
    // An answer for another picture, or for an outline gone meanwhile, is not.
    if (enabled_ && asked_ && asked_->corners && asked_->pictureId == runningPictureId_) {
        preview_ = watcher_.result();
        if (preview_.Empty()) {
            hide();
        } else {
            Place();
            show();
            raise();
            update();
        }
        emit Updated();
    }
    StartNext();
}

void TPreviewPane::WaitForIdle() {
    while (running_ || waiting_) {
        watcher_.waitForFinished();
        QCoreApplication::sendPostedEvents(&watcher_);
        QCoreApplication::processEvents();
    }
}

void TPreviewPane::KeepClearOf(std::optional<QPoint> place) {
    if (place == clearOf_) return;
    clearOf_ = place;
    if (isVisible()) Place();
}

void TPreviewPane::Place() {
    const QSize size(preview_.Width() + 2, preview_.Height() + 2);
    const QRect area = parentWidget()->rect();
    const int top = area.bottom() + 1 - kMargin - size.height();
    QRect at(QPoint(area.right() + 1 - kMargin - size.width(), top), size);
    // The corner marks reach a few pixels around the corner itself.
    if (clearOf_ && at.adjusted(-kMargin, -kMargin, kMargin, kMargin).contains(*clearOf_)) {
        at.moveTopLeft(QPoint(area.left() + kMargin, top));
    }
    setGeometry(at);
}

bool TPreviewPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) Place();
    return false;
}

void TPreviewPane::paintEvent(QPaintEvent*) {
    if (preview_.Empty()) return;
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawImage(1, 1, PictureArea(preview_, QRect(0, 0, preview_.Width(), preview_.Height())));
}

}  // namespace imgrectify
