#pragma once
// What the command-line tests share: the sample picture on disk and the engine's own answer.
#include <array>
#include <filesystem>
#include <string>

#include "CliRunner.h"
#include "SamplePicture.h"
#include "engine/QuadRecord.h"
#include "picture/Bitmap.h"

namespace imgrectify::testing {

// "X1,Y1,...,X4,Y4" for --corners.
std::string CornerArgument(const std::array<TPoint, 4>& corners);

// Writes the sample picture under name in folder with the sample tool, as a user would.
std::filesystem::path MakeSampleFile(const std::filesystem::path& folder, const std::string& name);

// The engine's result for source and corners, ordered first unless keepOrder: what
// "straighten" must write.
TBitmap EngineResult(const TBitmap& source, std::array<TPoint, 4> corners, bool keepOrder = false);

// True when both pictures have the same size, format and pixel rows.
bool SamePixels(const TBitmap& a, const TBitmap& b);

// The message a load of path fails with, with the error box's full stop rule; empty on success.
std::string LoadFailureText(const std::filesystem::path& path);

}  // namespace imgrectify::testing
