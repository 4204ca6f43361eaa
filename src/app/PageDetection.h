#pragma once
// Page detection for the window: runs off the user-interface thread and hands back the outline
// in whole picture pixels, as if it had been drawn.
#include <QFutureWatcher>
#include <QObject>
#include <optional>

#include "app/QuadOutline.h"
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
    void Found(const TQuad& quad);
    void NotFound();

private:
    void Finished();

    QFutureWatcher<std::optional<TQuad>> watcher_;
    std::optional<TBitmap> next_;
    bool cancelled_ = false;
};

// The outline of the page DetectPage finds, corners rounded to whole pixels.
std::optional<TQuad> DetectedQuad(const TBitmap& picture);

}  // namespace imgrectify
