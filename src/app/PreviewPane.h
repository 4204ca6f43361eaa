#pragma once
// The preview in the picture area's bottom-right corner: what Correct would give for the outline
// as it is now, at most kPreviewLongSide pixels on its longer side, with the chosen filter and
// size. Made on a worker thread from halved copies of the picture (built there once per picture,
// as the previews need them); while one is being made only the newest request waits, so dragging
// a corner never waits for it.
#include <QFutureWatcher>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "engine/StraightenRegion.h"
#include "picture/Bitmap.h"

namespace imgrectify {

class TPreviewPane : public QWidget {
    Q_OBJECT

public:
    // Lives on the scroll area's viewport, above the picture, and never takes mouse events.
    explicit TPreviewPane(QWidget* viewport);
    ~TPreviewPane() override;

    // Shown or hidden by the user (the window remembers the choice); hidden, nothing is made.
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }

    // The outline of picture (its id tells pictures apart) to preview, corners in any order, with
    // the options Correct would take; nullopt (no outline) hides the preview. The same request
    // again does nothing.
    void Request(const TBitmap& picture, int pictureId, const std::optional<std::array<TPointF, 4>>& corners,
                 const TStraightenOptions& options);

    // A place in the viewport the preview must not cover (the corner being moved): it then moves
    // from the bottom-right corner to the bottom-left one. nullopt: none.
    void KeepClearOf(std::optional<QPoint> place);

    // The preview made for the newest request, for tests; WaitForIdle lets the worker finish.
    const TBitmap& Preview() const { return preview_; }
    void WaitForIdle();

signals:
    void Updated();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TSource;
    struct TJob {
        std::shared_ptr<TSource> source;
        int pictureId = 0;
        std::array<TPointF, 4> corners;
        TStraightenOptions options;
    };
    struct TAsked {
        int pictureId = 0;
        std::optional<std::array<TPointF, 4>> corners;
        TStraightenOptions options;
    };
    static bool Same(const TAsked& a, const TAsked& b);
    void StartNext();
    void Finished();
    void Place();

    bool enabled_ = false;
    std::optional<TAsked> asked_;
    std::shared_ptr<TSource> source_;
    std::optional<TJob> waiting_;
    int runningPictureId_ = 0;
    bool running_ = false;  // a job started whose answer has not been taken yet
    QFutureWatcher<TBitmap> watcher_;
    TBitmap preview_;
    std::optional<QPoint> clearOf_;
};

}  // namespace imgrectify
