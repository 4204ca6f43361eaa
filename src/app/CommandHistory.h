#pragma once
// Undo and redo: the window's states before each undoable step (Correct, an outline made,
// removed or moved), as pictures shared copy-on-write and outline states. Bounded by steps and by
// the bytes of the distinct pictures it holds; the oldest steps go first.
#include <cstddef>
#include <deque>

#include "app/OutlineEditor.h"
#include "document/PictureDocument.h"

namespace imgrectify {

struct TWindowState {
    TDocumentState document;  // its picture without the outline
    TOutlineState outline;
};

class TCommandHistory {
public:
    static constexpr size_t kMaxSteps = 20;
    static constexpr size_t kMaxBytes = size_t{1} << 30;

    explicit TCommandHistory(size_t maxSteps = kMaxSteps, size_t maxBytes = kMaxBytes)
        : maxSteps_(maxSteps), maxBytes_(maxBytes) {}

    // A step was taken from `before`: it becomes undoable and what was undone can no longer be
    // redone.
    void Record(TWindowState before);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // The state to go back (forward) to; `current` becomes redoable (undoable).
    TWindowState Undo(TWindowState current);
    TWindowState Redo(TWindowState current);
    void Clear();

    size_t Steps() const { return undo_.size(); }
    // Changes with every step recorded, undone, redone or cleared.
    size_t Revision() const { return revision_; }
    // Bytes of the distinct pictures held (shared pictures count once).
    size_t Bytes() const;

private:
    void Trim();

    size_t maxSteps_;
    size_t maxBytes_;
    size_t revision_ = 0;
    std::deque<TWindowState> undo_;  // newest at the back
    std::deque<TWindowState> redo_;  // next to redo at the back
};

}  // namespace imgrectify
