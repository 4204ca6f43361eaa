#pragma once
// Opening a picture file into a working picture and saving a working picture by file name.
#include <cstdint>
#include <string>
#include <vector>

#include "picture/AtomicFile.h"
#include "picture/Bitmap.h"
#include "picture/FormatTable.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {

// A working picture and what its file brought besides the pixels.
struct TPictureFile {
    TBitmap picture;
    TPictureMetadata metadata;
};

// Reads the file at path with the decoder its extension selects (FormatRegistry.h) and returns
// the working picture turned upright by the orientation its file states (metadata.orientation is
// then 1). Either returns the whole new picture or throws Error with the user's message ("Unknown
// picture file extension (.%s)", "Cannot open file "%s". %s", the decoder's message, "Cannot
// assign a TMetafile to a TBitmap", "Picture is too large (%d x %d)").
TPictureFile LoadPicture(const std::string& path);
// The picture alone.
TBitmap LoadPictureFromFile(const std::string& path);

// The format a save name selects and the name completed with the format's extension.
struct TSaveTarget {
    const TFormatRow* format = nullptr;
    std::string fileName;
};
TSaveTarget ChooseSaveTarget(const std::string& name);

// Writes picture, with what its format can hold of metadata, under the completed name,
// replacing any old file atomically; returns the name written. Throws Error ("没有可保存的图像"
// for an empty picture, "Cannot create file "%s". %s", an encoder's message); on failure the old
// file is untouched. A picture without metadata is written exactly as the encoder alone writes it.
// threads other than 1 (0: the machine's cores) let a format with a threaded writer use them.
std::string SavePictureToFile(const TBitmap& picture, const std::string& name,
                              const TPictureMetadata& metadata = {}, int threads = 1);

// What SavePictureToFile writes, before it is written: the completed name and the file's bytes.
// For a caller that decides between the encoding and the write (a save the user may still give
// up while it encodes); ReplaceFileAtomically then writes them as SavePictureToFile does. Throws
// what SavePictureToFile throws before it writes.
struct TEncodedPicture {
    std::string fileName;
    std::vector<uint8_t> bytes;
};
TEncodedPicture EncodePictureFile(const TBitmap& picture, const std::string& name,
                                  const TPictureMetadata& metadata = {}, int threads = 1);

// The same under the completed name of a job planned earlier (ChooseSaveTarget's file name), with
// the plan's checks right before the write (AtomicFile.h).
std::string SavePictureToFile(const TBitmap& picture, const TPlannedTarget& plan,
                              const TPictureMetadata& metadata = {}, int threads = 1);

}  // namespace imgrectify
