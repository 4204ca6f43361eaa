#pragma once
// The document: the picture shown, what its file brought besides the pixels (profile, camera
// data), the file it came from or went to, whether it changed since, and the straightening
// choices. The window shows one; the command line straightens one per file. Qt-free.
#include <array>
#include <string>

#include "document/StraightenStep.h"
#include "picture/PictureFiles.h"

namespace imgrectify {

// What undo and redo take back: everything of the document but its choices.
struct TDocumentState {
    TBitmap picture;
    TPictureMetadata metadata;   // as the opened file brought it
    std::string path;            // the file opened or last saved; empty before any
    int pictureId = 0;           // which picture this is; each new picture has a new one
    int openedPictureId = 0;     // the picture as its file gave it
    int savedPictureId = 0;      // the picture the file at path holds
    // How the straightening that made the picture sized it (its estimate of the proportions);
    // nothing for a picture as opened or turned since.
    TSizingResult sizing;
};

class TPictureDocument {
public:
    // A picture read from path replaces everything; nothing is modified.
    void Open(TPictureFile file, std::string path);
    // A picture made from the shown one (a clean-up) replaces it; name, metadata and the sizing
    // that made the shown one stay.
    void ReplacePicture(TBitmap picture);
    // A straightened picture replaces the shown one, with how it was sized.
    void ReplacePicture(TBitmap picture, const TSizingResult& sizing);
    // The picture at pictureId has been written to path.
    void Saved(int pictureId, std::string path);

    const TBitmap& Picture() const { return state_.picture; }
    int PictureId() const { return state_.pictureId; }
    const std::string& Path() const { return state_.path; }
    // The shown picture differs from what its file holds (a result not saved yet).
    bool Modified() const { return state_.pictureId != state_.savedPictureId; }
    // The picture is the photo as its file gave it (not straightened, not turned).
    bool PhotoAsTaken() const { return state_.pictureId == state_.openedPictureId; }
    // What saving the shown picture writes besides its pixels: all the file brought while the
    // picture is as it came, else the profile and camera data only.
    TPictureMetadata MetadataToSave() const;

    const TStraightening& Choices() const { return choices_; }
    void SetChoices(const TStraightening& choices) { choices_ = choices; }
    // The straightening step on the shown picture with the choices: touches nothing of the
    // document, so it can run beside it on a copy; ReplacePicture takes its result.
    TStraightened Straighten(const std::array<TPointF, 4>& corners, TCornerOrder order,
                             int threadCount = kAutomaticThreads) const;
    // The shown picture turned clockwise by quarter turns, as a new picture.
    void Turn(int quarterTurns);

    // For undo and redo: the document as it is, and back to such a state. Within one opened
    // file, where and what was saved last still counts; a state from before an Open brings its
    // own file back.
    const TDocumentState& State() const { return state_; }
    void Restore(TDocumentState state);

private:
    TDocumentState state_;
    TStraightening choices_;
    int lastPictureId_ = 0;
};

}  // namespace imgrectify
