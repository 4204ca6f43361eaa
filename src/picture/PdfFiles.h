#pragma once
// Adding pictures to PDF documents on disk.
#include <string>

#include "picture/Bitmap.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {

// Adds picture as the last page of the PDF document at path (page chosen automatically), or
// writes a new one-page document there when there is no file; the document is replaced
// atomically. A new document's title is the file's name without its extension. Throws Error:
// "没有可保存的图像" for an empty picture, "Cannot open file ..." for a file that cannot be read,
// "PDF document is not valid (%s)" for one that is not a PDF or is damaged, and the save errors; on failure
// the file is as it was.
void AddPictureToPdf(const TBitmap& picture, const TPictureMetadata& metadata, const std::string& path);

}  // namespace imgrectify
