#include "document/PictureDocument.h"

#include <utility>

namespace imgrectify {

void TPictureDocument::Open(TPictureFile file, std::string path) {
    state_.picture = std::move(file.picture);
    state_.metadata = std::move(file.metadata);
    state_.path = std::move(path);
    state_.sizing = {};
    state_.pictureId = state_.openedPictureId = state_.savedPictureId = ++lastPictureId_;
}

void TPictureDocument::ReplacePicture(TBitmap picture) {
    state_.picture = std::move(picture);
    state_.pictureId = ++lastPictureId_;
}

void TPictureDocument::ReplacePicture(TBitmap picture, const TSizingResult& sizing) {
    ReplacePicture(std::move(picture));
    state_.sizing = sizing;
}

void TPictureDocument::Saved(int pictureId, std::string path) {
    state_.savedPictureId = pictureId;
    state_.path = std::move(path);
}

TPictureMetadata TPictureDocument::MetadataToSave() const {
    return PhotoAsTaken() ? state_.metadata : state_.metadata.ForNewPixels();
}

TStraightened TPictureDocument::Straighten(const std::array<TPointF, 4>& corners, TCornerOrder order,
                                           int threadCount) const {
    return StraightenStep(state_.picture, state_.metadata, PhotoAsTaken(), corners, order, choices_, threadCount);
}

// A turned picture's proportions are no longer those the estimate gave.
void TPictureDocument::Turn(int quarterTurns) { ReplacePicture(TurnedClockwise(state_.picture, quarterTurns), {}); }

void TPictureDocument::Restore(TDocumentState state) {
    // Undo within one opened file keeps where and what was saved since; the state of another
    // file (before an Open) brings its own.
    if (state.openedPictureId == state_.openedPictureId) {
        state.savedPictureId = state_.savedPictureId;
        state.path = state_.path;
    }
    state_ = std::move(state);
}

}  // namespace imgrectify
