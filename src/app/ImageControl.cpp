#include "app/ImageControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "app/OutlineRepaintArea.h"
#include "app/PictureImage.h"

namespace imgrectify {

namespace {

// Corner marks reach this far around a corner's anchor, in view pixels.
constexpr int kMarkReach = 6;

QRect PictureRect(const TBitmap& picture) { return {0, 0, picture.Width(), picture.Height()}; }

}  // namespace

// Copies that come in are drawn at once, whatever the zoom now is.
TImageControl::TImageControl(QWidget* parent) : QWidget(parent), mips_([this] { update(); }) {
    setMouseTracking(true);
    // Clicking the picture area or tabbing to it gives it the keys of its tools.
    setFocusPolicy(Qt::StrongFocus);
    resize(kEmptySize, kEmptySize);
}

TImageControl::~TImageControl() = default;

QSize TImageControl::PictureSize() const {
    // Before the first picture the control keeps its empty size (scaled with the zoom).
    if (!hasPicture_) return {kEmptySize, kEmptySize};
    return {picture_.Width(), picture_.Height()};
}

void TImageControl::SetPicture(TBitmap picture) {
    picture_ = std::move(picture);
    clean_ = picture_;
    hasPicture_ = true;
    mips_.Reset(clean_);
    resize(mapping_.ViewSize(PictureSize()));
    // A picture covering the control is opaque: Qt need not paint the background under it.
    setAttribute(Qt::WA_OpaquePaintEvent, !picture_.Empty());
    update();
}

void TImageControl::SetZoom(double zoom) {
    mapping_ = TViewMapping(zoom);
    resize(mapping_.ViewSize(PictureSize()));
    update();
}

void TImageControl::RepaintOutlines(const std::vector<TQuad>& outlines) {
    if (outlines.empty()) return;
    const QRect visibleView = visibleRegion().boundingRect();
    const QRect visible = mapping_.ToPicture(visibleView).adjusted(-1, -1, 1, 1) & PictureRect(picture_);
    QRegion region;
    if (!visible.isEmpty()) {
        const TPixelRect clip{visible.left(), visible.top(), visible.right() + 1, visible.bottom() + 1};
        std::vector<QRect> rects;
        for (const TPixelRect& r : OutlineRepaintRects(outlines, clip)) {
            const QRect view = mapping_.ToView(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
            // Zoomed, the line and the band under it are drawn between pixel centres and reach
            // two view pixels out.
            rects.push_back(mapping_.ActualSize() ? view : view.adjusted(-2, -2, 2, 2));
        }
        if (mapping_.ActualSize()) {
            region.setRects(rects.data(), static_cast<int>(rects.size()));
        } else {
            for (const QRect& r : rects) region += r;
        }
    }
    // The corner marks are drawn over the picture and may stand outside it.
    for (const TQuad& quad : outlines) region += CornerMarks(quad);
    update(region & visibleView);
}

void TImageControl::RepaintCorners(const TQuad& quad) { update(CornerMarks(quad)); }

QRegion TImageControl::CornerMarks(const TQuad& quad) const {
    QRegion region;
    for (int i = 1; i <= 4; ++i) {
        const QPoint a = mapping_.Anchor(quad.Corner(i)).toPoint();
        region += QRect(a - QPoint(kMarkReach, kMarkReach), a + QPoint(kMarkReach, kMarkReach));
    }
    return region;
}

void TImageControl::AddTool(std::unique_ptr<TViewTool> tool, int order) {
    const auto at = std::find_if(tools_.begin(), tools_.end(), [&](const TPlacedTool& t) { return t.order > order; });
    tools_.insert(at, TPlacedTool{order, std::move(tool)});
}

void TImageControl::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (mapping_.ActualSize()) PaintActualSize(painter, event->region());
    else PaintScaled(painter, event->region());
    painter.setClipRegion(event->region());
    for (const TPlacedTool& t : tools_) {
        painter.save();
        t.tool->Paint(painter, mapping_, event->rect());
        painter.restore();
    }
}

void TImageControl::PaintActualSize(QPainter& painter, const QRegion& region) {
    for (const QRect& rect : region) {
        const QRect part = rect & PictureRect(picture_);
        if (!part.isEmpty()) painter.drawImage(part.topLeft(), PictureArea(picture_, part));
    }
}

void TImageControl::PaintScaled(QPainter& painter, const QRegion& region) {
    const double zoom = mapping_.Zoom();
    int k = 0;
    const QImage* level = mips_.Level(zoom, k);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom < 1.0);
    for (const QRect& rect : region) {
        const QRect shown = mapping_.ToPicture(rect) & PictureRect(clean_);
        if (shown.isEmpty()) continue;
        painter.setClipRect(rect);
        if (level != nullptr) {
            // The level's pixels covering the part, one more on each side for the smoothing.
            const double scale = std::ldexp(1.0, -k);
            const QRect levelRect =
                QRect(QPoint(int(std::floor(shown.left() * scale)) - 1, int(std::floor(shown.top() * scale)) - 1),
                      QPoint(int(std::ceil((shown.right() + 1) * scale)), int(std::ceil((shown.bottom() + 1) * scale)))) &
                level->rect();
            const double toView = zoom / scale;
            painter.drawImage(QRectF(levelRect.left() * toView, levelRect.top() * toView, levelRect.width() * toView,
                                     levelRect.height() * toView),
                              *level, QRectF(levelRect));
        } else {
            const QRect source = shown.adjusted(-1, -1, 1, 1) & PictureRect(clean_);
            painter.drawImage(QRectF(source.left() * zoom, source.top() * zoom, source.width() * zoom,
                                     source.height() * zoom),
                              PictureArea(clean_, source));
        }
    }
}

TViewPointer TImageControl::PointerOf(const QMouseEvent* event, Qt::MouseButton button) const {
    TViewPointer p;
    p.view = event->position();
    p.global = event->globalPosition();
    p.picture = mapping_.ToPicture(p.view);
    p.button = button;
    p.buttons = event->buttons();
    p.modifiers = event->modifiers();
    return p;
}

void TImageControl::Run(const std::function<void()>& action) {
    if (guard_) guard_(action);
    else action();
}

void TImageControl::mousePressEvent(QMouseEvent* event) {
    last_ = PointerOf(event, event->button());
    Run([this] {
        // A further button while one tool holds the pointer goes to that tool.
        if (grabber_ != nullptr) {
            grabber_->Press(last_);
            return;
        }
        for (const TPlacedTool& t : tools_) {
            if (t.tool->Press(last_)) {
                grabber_ = t.tool.get();
                return;
            }
        }
    });
}

void TImageControl::mouseMoveEvent(QMouseEvent* event) {
    last_ = PointerOf(event, Qt::NoButton);
    Run([this] {
        if (grabber_ != nullptr) {
            grabber_->Move(last_);
        } else {
            for (const TPlacedTool& t : tools_) {
                if (t.tool->Move(last_)) break;
            }
        }
    });
    emit PointerAt(last_.picture);
    if (grabber_ != nullptr && grabber_->AutoScrolls()) emit DragAt(last_.global.toPoint());
}

void TImageControl::ReplayMove() {
    if (grabber_ == nullptr) return;
    const QPoint view = mapFromGlobal(last_.global.toPoint());
    last_.view = QPointF(view);
    last_.picture = mapping_.ToPicture(last_.view);
    Run([this] {
        if (grabber_ != nullptr) grabber_->Move(last_);
    });
    emit PointerAt(last_.picture);
}

void TImageControl::RenamePointedPixel() {
    emit PointerAt(mapping_.ToPicture(QPointF(mapFromGlobal(last_.global.toPoint()))));
}

void TImageControl::mouseReleaseEvent(QMouseEvent* event) {
    last_ = PointerOf(event, event->button());
    Run([this] {
        TViewTool* tool = grabber_;
        // The pointer is free once no button is held.
        if (last_.buttons == Qt::NoButton) grabber_ = nullptr;
        if (tool != nullptr) {
            for (const TPlacedTool& t : tools_) {
                if (t.tool.get() != tool) t.tool->HolderReleasing(last_);
            }
            tool->Release(last_);
            return;
        }
        for (const TPlacedTool& t : tools_) {
            if (t.tool->Release(last_)) return;
        }
    });
    if (grabber_ == nullptr) emit DragEnded();
}

bool TImageControl::FirstTaker(const std::function<bool(TViewTool&)>& offer) {
    bool taken = false;
    Run([&] {
        for (const TPlacedTool& t : tools_) {
            if (offer(*t.tool)) {
                taken = true;
                return;
            }
        }
    });
    return taken;
}

void TImageControl::keyPressEvent(QKeyEvent* event) {
    if (!FirstTaker([event](TViewTool& tool) { return tool.KeyPress(event); })) QWidget::keyPressEvent(event);
}

void TImageControl::keyReleaseEvent(QKeyEvent* event) {
    if (!FirstTaker([event](TViewTool& tool) { return tool.KeyRelease(event); })) QWidget::keyReleaseEvent(event);
}

void TImageControl::leaveEvent(QEvent* event) {
    if (grabber_ == nullptr) {
        for (const TPlacedTool& t : tools_) t.tool->Leave();
    }
    emit PointerLeft();
    QWidget::leaveEvent(event);
}

void TImageControl::focusOutEvent(QFocusEvent* event) {
    for (const TPlacedTool& t : tools_) t.tool->Leave();
    QWidget::focusOutEvent(event);
}

}  // namespace imgrectify
