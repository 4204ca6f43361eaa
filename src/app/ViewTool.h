#pragma once
// The seam for what the user does on the picture: a view tool. The image control hands every
// pointer and key event to its tools in order; the first that takes a press holds the pointer
// until the release. Tools receive picture coordinates and the view's mapping (for distances in
// screen pixels), and may draw view-only marks over the picture, never into its pixels.
//
// Adding a tool: a class deriving from TViewTool, and one TImageControl::AddTool call with its
// place in the order (kToolOrder... below).
#include <QPoint>
#include <QPointF>
#include <QRect>

#include "app/ViewMapping.h"

class QKeyEvent;
class QPainter;

namespace imgrectify {

struct TViewPointer {
    QPointF view;                      // in the image control (view coordinates)
    QPointF global;                    // on the screen: steady while the view scrolls
    QPoint picture;                    // the picture pixel under the pointer; a tool that does
                                       // not take the event may adjust it for the tools after it
    Qt::MouseButton button = Qt::NoButton;  // the button pressed or released
    Qt::MouseButtons buttons;          // buttons held
    Qt::KeyboardModifiers modifiers;
};

class TViewTool {
public:
    virtual ~TViewTool() = default;
    // Each returns true when the tool took the event; the tools after it do not see it.
    virtual bool Press(TViewPointer& /*pointer*/) { return false; }
    virtual bool Move(TViewPointer& /*pointer*/) { return false; }
    virtual bool Release(TViewPointer& /*pointer*/) { return false; }
    virtual bool KeyPress(QKeyEvent* /*event*/) { return false; }
    virtual bool KeyRelease(QKeyEvent* /*event*/) { return false; }
    // The pointer left the view or the tool lost it (focus change, new picture).
    virtual void Leave() {}
    // While the tool holds the pointer: whether dragging to the area's edge should scroll.
    virtual bool AutoScrolls() const { return false; }
    // Draws over the picture in view coordinates; `area` is the part being repainted.
    virtual void Paint(QPainter& /*painter*/, const TViewMapping& /*mapping*/, const QRect& /*area*/) {}
};

// Places in the order of tools: lower sees events first.
inline constexpr int kToolOrderPan = 0;
inline constexpr int kToolOrderOutline = 100;

}  // namespace imgrectify
