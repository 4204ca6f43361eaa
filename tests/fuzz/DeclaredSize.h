#pragma once
// The number of pixels a file's header declares, read the way each decoder reads it, so the
// harness can skip pictures above kHarnessPixelCap before decoding them. 0 when the header
// cannot be read: the decoder then refuses the file quickly by itself.
#include <cstdint>

#include "picture/Codecs.h"

namespace imgrectify::fuzz {

int64_t DeclaredPixelsBmp(TFileBytes file);
int64_t DeclaredPixelsIco(TFileBytes file);
int64_t DeclaredPixelsJpeg(TFileBytes file);
int64_t DeclaredPixelsPng(TFileBytes file);
int64_t DeclaredPixelsGif(TFileBytes file);
int64_t DeclaredPixelsTiff(TFileBytes file);
int64_t DeclaredPixelsWebp(TFileBytes file);  // the canvas
int64_t DeclaredPixelsHeif(TFileBytes file);  // the primary image

}  // namespace imgrectify::fuzz
