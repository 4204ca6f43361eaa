// TIFF decoding through libtiff, from memory: the first page as pf32bit (blue, green, red,
// alpha) with alpha in use and colours held multiplied by alpha, as libtiff's RGBA reader
// delivers them. Errors and warnings go to handlers of this one handle, never to the process.
#include <tiffio.h>

#include <string>
#include <utility>

#include "ork/Error.h"
#include "picture/Codecs.h"
#include "picture/TiffMemory.h"

namespace imgrectify {
namespace {

[[noreturn]] void Refuse(const char* reason) {
    throw Error(TMessage::TiffNotValid, {reason});
}

TTiffHandle OpenInMemory(TTiffSource& source) {
    TTiffHandle tiff = OpenTiffInMemory(source);
    if (!tiff) Refuse(source.firstError[0] != '\0' ? source.firstError : "it cannot be opened");
    return tiff;
}

// libtiff's RGBA pixels are red, green, blue, alpha in memory; the picture wants blue first.
void SwapRedAndBlue(TBitmap& picture) {
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* pixel = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, pixel += 4) std::swap(pixel[0], pixel[2]);
    }
}

// Tile sides are multiples of 16, so the grid over a picture may overhang it by up to 15 pixels;
// a larger tile would be read whole, costing memory and time the picture does not account for.
void CheckTileSize(TIFF* tiff, uint32_t width, uint32_t height) {
    if (!TIFFIsTiled(tiff)) return;  // libtiff clips a strip to the rows the picture has
    uint32_t tileWidth = 0;
    uint32_t tileLength = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength);
    auto grid = [](uint64_t side) { return (side + 15) / 16 * 16; };
    if (tileWidth > grid(width) || tileLength > grid(height)) Refuse("its tiles are larger than the picture");
}

}  // namespace

TBitmap ReadTiff(TFileBytes file) {
    TTiffSource source{file};
    const auto tiff = OpenInMemory(source);
    uint32_t width = 0;
    uint32_t height = 0;
    if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) != 1 || width == 0 || height == 0) {
        Refuse("it has no image size");
    }
    CheckPictureSize(width, height);
    CheckTileSize(tiff.get(), width, height);
    char reason[1024] = {};
    if (TIFFRGBAImageOK(tiff.get(), reason) != 1) Refuse(reason);

    TBitmap picture(static_cast<int>(width), static_cast<int>(height), TPixelFormat::pf32bit);
    // pf32bit rows are exactly 4 x width bytes with no gap, as the RGBA reader needs.
    auto* raster = reinterpret_cast<uint32_t*>(picture.Bits());
    if (TIFFReadRGBAImageOriented(tiff.get(), width, height, raster, ORIENTATION_TOPLEFT, 1) != 1) {
        Refuse(source.firstError[0] != '\0' ? source.firstError : "its image data cannot be read");
    }
    SwapRedAndBlue(picture);
    picture.SetAlphaInUse(true);
    return picture;
}

}  // namespace imgrectify
