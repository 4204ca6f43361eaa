#pragma once
// Page detection for the window: runs off the user-interface thread and hands back the outline
// found, which the window rounds to whole picture pixels as if it had been drawn.
#include <QFutureWatcher>
#include <QObject>
#include <functional>
#include <optional>

#include "detect/PageOutline.h"
#include "picture/Bitmap.h"

namespace imgrectify {

class TPageDetection : public QObject {
    Q_OBJECT

public:
    explicit TPageDetection(QObject* parent = nullptr);
    ~TPageDetection() override;

    // Starts looking for the page in picture (a copy sharing its pixels). Asked while a run is
    // going, the newest picture is looked at when it ends, and only that answer arrives.
    void Start(const TBitmap& picture);
    bool Running() const;
    // Drops any answer still to come (a new picture replaced the one looked at).
    void Cancel();

signals:
    // Corners top-left, top-right, bottom-right, bottom-left.
    void Found(const TPageOutline& outline);
    void NotFound();

private:
    void Finished();

    QFutureWatcher<std::optional<TPageOutline>> watcher_;
    std::optional<TBitmap> next_;
    bool cancelled_ = false;
};

// For tests: the search run instead of DetectPage (on the worker thread), so that a test can hold
// it; empty gives DetectPage back. Set it while no search runs.
using TPageFinder = std::function<std::optional<TPageOutline>(const TBitmap&)>;
void SetPageFinder(TPageFinder finder);

}  // namespace imgrectify
