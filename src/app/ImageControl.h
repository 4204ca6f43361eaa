#pragma once
// The image control (img1): the zoomable picture view. It holds the working picture and a clean
// copy of it without the outline, paints it at the view's zoom (at 100% unscaled from its
// top-left corner, the outline's pixels as they are), and hands mouse and key events to its view
// tools with picture coordinates. Mouse tracking is on, and Qt's implicit grab keeps moves coming
// while a button is held outside it.
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/PictureMips.h"
#include "app/QuadOutline.h"
#include "app/ViewMapping.h"
#include "app/ViewTool.h"
#include "picture/Bitmap.h"

namespace imgrectify {

class TImageControl : public QWidget {
    Q_OBJECT

public:
    // Size of the control at 100% before any picture is shown.
    static constexpr int kEmptySize = 105;

    explicit TImageControl(QWidget* parent = nullptr);
    ~TImageControl() override;

    // The working picture, with the outline in its pixels while it is drawn.
    const TBitmap& Picture() const { return picture_; }
    // For drawing the outline into the picture; call RepaintOutlines or update() after.
    TBitmap& MutablePicture() { return picture_; }
    // The working picture as it was installed: never holds the outline.
    const TBitmap& CleanPicture() const { return clean_; }
    // Installs a new working picture and gives the control its size at the zoom.
    void SetPicture(TBitmap picture);
    // Size of the picture, or of the empty control before the first picture.
    QSize PictureSize() const;

    const TViewMapping& Mapping() const { return mapping_; }
    // Sets the zoom and resizes the control; the scroll area's owner keeps the scroll position.
    void SetZoom(double zoom);

    // Repaints the visible parts of the control the given outlines (old and new) cover, with
    // their corner marks.
    void RepaintOutlines(const std::vector<TQuad>& outlines);
    // Repaints the marks at the outline's corners only.
    void RepaintCorners(const TQuad& quad);

    // Takes a tool; `order` places it among the others (kToolOrder...).
    void AddTool(std::unique_ptr<TViewTool> tool, int order);
    // Every event handed to the tools runs through this (the window shows errors leaving it).
    void SetGuard(std::function<void(const std::function<void()>&)> guard) { guard_ = std::move(guard); }
    // The tool holding the pointer (a press it took, until the release), or null.
    TViewTool* Grabber() const { return grabber_; }
    // The halved copies the zoomed-out view draws from, made beside the window after each
    // SetPicture (tests hold them back through it).
    TPictureMips& Mips() { return mips_; }
    // Hands the tools a move at the pointer's last place: the view scrolled under it.
    void ReplayMove();
    // Names again the pixel under the pointer's last place (PointerAt): the view was zoomed under
    // a pointer that did not move.
    void RenamePointedPixel();

signals:
    // The pointer moved over the view (picture pixel), or left it.
    void PointerAt(QPoint picture);
    void PointerLeft();
    // A tool that auto-scrolls holds the pointer, which is at this place on the screen.
    void DragAt(QPoint global);
    void DragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct TPlacedTool {
        int order;
        std::unique_ptr<TViewTool> tool;
    };

    void PaintActualSize(QPainter& painter, const QRegion& region);
    void PaintScaled(QPainter& painter, const QRegion& region);
    QRegion CornerMarks(const TQuad& quad) const;
    TViewPointer PointerOf(const QMouseEvent* event, Qt::MouseButton button) const;
    void Run(const std::function<void()>& action);
    // Offers an event to the tools in order; true when one took it.
    bool FirstTaker(const std::function<bool(TViewTool&)>& offer);

    TBitmap picture_;
    TBitmap clean_;
    bool hasPicture_ = false;
    TPictureMips mips_;
    TViewMapping mapping_;
    std::vector<TPlacedTool> tools_;
    TViewTool* grabber_ = nullptr;
    TViewPointer last_;
    std::function<void(const std::function<void()>&)> guard_;
};

}  // namespace imgrectify
