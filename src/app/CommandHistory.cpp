#include "app/CommandHistory.h"

#include <set>
#include <utility>

namespace imgrectify {

void TCommandHistory::Record(TWindowState before) {
    ++revision_;
    undo_.push_back(std::move(before));
    redo_.clear();
    Trim();
}

TWindowState TCommandHistory::Undo(TWindowState current) {
    ++revision_;
    TWindowState back = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back(std::move(current));
    return back;
}

TWindowState TCommandHistory::Redo(TWindowState current) {
    ++revision_;
    TWindowState forward = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back(std::move(current));
    Trim();
    return forward;
}

void TCommandHistory::Clear() {
    ++revision_;
    undo_.clear();
    redo_.clear();
}

size_t TCommandHistory::Bytes() const {
    std::set<const uint8_t*> seen;
    size_t bytes = 0;
    for (const auto* states : {&undo_, &redo_}) {
        for (const TWindowState& s : *states) {
            const TBitmap& picture = s.document.picture;
            if (picture.Empty() || !seen.insert(picture.ConstBits()).second) continue;
            bytes += picture.ByteCount();
        }
    }
    return bytes;
}

void TCommandHistory::Trim() {
    // One step always stays, so the last Correct of even a huge picture can be undone.
    while (undo_.size() > 1 && (undo_.size() > maxSteps_ || Bytes() > maxBytes_)) undo_.pop_front();
}

}  // namespace imgrectify
