#pragma once
// Opening a picture file into a working picture and saving a working picture by file name.
#include <string>

#include "picture/Bitmap.h"

namespace imgrectify {

// Reads the file at path with the decoder its extension selects (FormatRegistry.h) and returns
// the working picture. Either returns the whole new picture or throws Error with the user's
// message ("Unknown picture file extension (.%s)", "Cannot open file "%s". %s", the decoder's
// message, "Cannot assign a TMetafile to a TBitmap", "Picture is too large (%d x %d)").
TBitmap LoadPictureFromFile(const std::string& path);

enum class TSaveFormat { Jpeg, Bmp, Png };

// The format a save name selects and the name completed with the format's extension.
struct TSaveTarget {
    TSaveFormat format = TSaveFormat::Bmp;
    std::string fileName;
};
TSaveTarget ChooseSaveTarget(const std::string& name);

// Writes picture under the completed name, replacing any old file atomically; returns the name
// written. Throws Error ("没有可保存的图像" for an empty picture, "Cannot create file "%s". %s",
// an encoder's message); on failure the old file is untouched.
std::string SavePictureToFile(const TBitmap& picture, const std::string& name);

}  // namespace imgrectify
