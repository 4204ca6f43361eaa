// TIFF decoding through libtiff, from memory: the first page as pf32bit (blue, green, red,
// alpha) with alpha in use and colours held multiplied by alpha, as libtiff's RGBA reader
// delivers them. Errors and warnings go to handlers of this one handle, never to the process.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ork/Error.h"
#include "picture/Codecs.h"

namespace imgrectify {
namespace {

// No single allocation inside libtiff may exceed what the largest picture needs in RGBA.
constexpr tmsize_t kMaxSingleAllocation = static_cast<tmsize_t>(kMaxPixelCount * 4);

struct TTiffSource {
    TFileBytes file;
    uint64_t position = 0;
    char firstError[512] = {};
};

[[noreturn]] void Refuse(const char* reason) {
    throw Error(std::string("TIFF image is not valid (") + reason + ")");
}

int KeepFirstError(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
    auto* source = static_cast<TTiffSource*>(user);
    if (source->firstError[0] == '\0') {
        char text[sizeof source->firstError - 64];
        std::vsnprintf(text, sizeof text, format, arguments);
        std::snprintf(source->firstError, sizeof source->firstError, "%s%s%s",
                      module != nullptr ? module : "", module != nullptr ? ": " : "", text);
    }
    return 1;  // handled: the process-wide handler is never called
}

int DropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

tmsize_t ReadFromMemory(thandle_t handle, void* target, tmsize_t size) {
    auto* source = static_cast<TTiffSource*>(handle);
    if (size <= 0 || source->position >= source->file.size()) return 0;
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(size), source->file.size() - source->position);
    std::memcpy(target, source->file.data() + source->position, count);
    source->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t RefuseWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekInMemory(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<TTiffSource*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = source->position;
    if (whence == SEEK_END) base = source->file.size();
    if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
    source->position = base + offset;
    return source->position;
}

int CloseNothing(thandle_t) { return 0; }
toff_t SizeOfMemory(thandle_t handle) { return static_cast<TTiffSource*>(handle)->file.size(); }
int MapNothing(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}

struct TOptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
struct TTiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

std::unique_ptr<TIFF, TTiffClose> OpenInMemory(TTiffSource& source) {
    const std::unique_ptr<TIFFOpenOptions, TOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) throw std::bad_alloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepFirstError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), DropWarning, &source);
    // "m": libtiff reads through the functions above and never maps the file.
    std::unique_ptr<TIFF, TTiffClose> tiff(TIFFClientOpenExt(
        "picture.tif", "rm", &source, ReadFromMemory, RefuseWrite, SeekInMemory, CloseNothing,
        SizeOfMemory, MapNothing, UnmapNothing, options.get()));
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
