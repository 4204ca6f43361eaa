#pragma once
// Snapping as a view tool: when a corner drag ends, or a corner is nudged with Shift held, the
// corner moves onto the page corner (two straight edges crossing) within 12 screen pixels, if
// there is one. Off while Alt is held or while the user has switched it off.
#include <functional>

#include "app/ViewTool.h"

namespace imgrectify {

class TImageControl;
class TOutlineHost;

inline constexpr int kToolOrderSnap = kToolOrderOutline - 10;
// How far a corner is pulled, in screen pixels.
inline constexpr double kSnapReach = 12.0;

class TSnapTool : public TViewTool {
public:
    // enabled: whether the user wants snapping; selectedCorner: the corner the keys move (0 none).
    TSnapTool(TOutlineHost& host, const TImageControl& view, std::function<bool()> enabled,
              std::function<int()> selectedCorner);

    // Hears the release before the outline tool ends the corner drag.
    void HolderReleasing(TViewPointer& pointer) override;
    bool KeyRelease(QKeyEvent* event) override;

    // Moves corner (1..4) of the shown outline onto a page corner near it; false when none.
    bool SnapCorner(int corner);

private:
    TOutlineHost& host_;
    const TImageControl& view_;
    std::function<bool()> enabled_;
    std::function<int()> selectedCorner_;
};

}  // namespace imgrectify
