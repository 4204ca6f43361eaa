#pragma once
// Page detection on a picture file, decoded no larger than detection needs.
#include <string>

#include "detect/DetectionReport.h"
#include "detect/PageOutline.h"

namespace imgrectify {

// The page DetectPage finds in the file's picture, in the file's (upright) pixel coordinates.
// A large JPEG file is decoded reduced. Throws ENoPageFound, or as LoadPicture.
TPageOutline DetectedOutlineInFile(const std::string& path);
// The same, telling in `report` (in the file's pixel coordinates) how the answer was reached.
TPageOutline DetectedOutlineInFile(const std::string& path, TDetectionReport& report);

}  // namespace imgrectify
