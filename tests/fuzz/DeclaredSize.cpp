#include "DeclaredSize.h"

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <climits>
#include <cstring>

#include <jpeglib.h>
#include <libheif/heif.h>
#include <webp/decode.h>

#include "picture/TiffMemory.h"

namespace imgrectify::fuzz {
namespace {

uint32_t Le(TFileBytes f, size_t at, int size) {
    if (at + size > f.size()) return 0;
    uint32_t v = 0;
    for (int k = 0; k < size; ++k) v |= static_cast<uint32_t>(f[at + k]) << (8 * k);
    return v;
}

uint32_t Be32(TFileBytes f, size_t at) {
    if (at + 4 > f.size()) return 0;
    return (uint32_t{f[at]} << 24) | (uint32_t{f[at + 1]} << 16) | (uint32_t{f[at + 2]} << 8) | f[at + 3];
}

int64_t Magnitude(int32_t v) { return v < 0 ? -int64_t{v} : int64_t{v}; }

// width x height of two 32-bit sizes, which may not fit in a signed 64-bit product.
int64_t Pixels(uint64_t width, uint64_t height) {
    const unsigned __int128 product = static_cast<unsigned __int128>(width) * height;
    return product > INT64_MAX ? INT64_MAX : static_cast<int64_t>(product);
}

TFileBytes From(TFileBytes f, uint64_t offset, uint64_t size = UINT64_MAX) {
    if (offset > f.size()) return {};
    return f.subspan(offset, std::min<uint64_t>(size, f.size() - offset));
}

// The information header at the start of dib; heightDivisor 2 for icon images.
int64_t DibPixels(TFileBytes dib, int heightDivisor) {
    if (Le(dib, 0, 4) == 12) return Pixels(Le(dib, 4, 2), Le(dib, 6, 2) / heightDivisor);
    const int32_t width = static_cast<int32_t>(Le(dib, 4, 4));
    const int32_t height = static_cast<int32_t>(Le(dib, 8, 4));
    return Pixels(Magnitude(width), Magnitude(height) / heightDivisor);
}

// A file that nests another (a BMP wrapping a JPEG or PNG): the larger of both declarations.
int64_t Larger(int64_t a, int64_t b) { return std::max(a, b); }

struct TJpegProbe {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JumpBack(j_common_ptr codec) { std::longjmp(reinterpret_cast<TJpegProbe*>(codec->err)->jump, 1); }
void Silent(j_common_ptr, int) {}


}  // namespace

int64_t DeclaredPixelsBmp(TFileBytes file) {
    const TFileBytes dib = From(file, 14);
    const int64_t own = DibPixels(dib, 1);
    const uint32_t compression = Le(dib, 16, 4);
    const TFileBytes wrapped = From(file, Le(file, 10, 4));
    if (compression == 4) return Larger(own, DeclaredPixelsJpeg(wrapped));
    if (compression == 5) return Larger(own, DeclaredPixelsPng(wrapped));
    return own;
}

int64_t DeclaredPixelsIco(TFileBytes file) {
    int64_t largest = 0;
    const uint32_t count = Le(file, 4, 2);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 6 + 16 * size_t{i};
        if (entry + 16 > file.size()) break;  // the reader refuses such a directory
        const TFileBytes image = From(file, Le(file, entry + 12, 4), Le(file, entry + 8, 4));
        const bool png = image.size() >= 4 && image[0] == 0x89 && image[1] == 'P';
        largest = Larger(largest, png ? DeclaredPixelsPng(image) : DibPixels(image, 2));
    }
    return largest;
}

int64_t DeclaredPixelsJpeg(TFileBytes file) {
    jpeg_decompress_struct info{};
    TJpegProbe errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpBack;
    errors.manager.emit_message = Silent;
    int64_t pixels = 0;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&info, TRUE);
        pixels = Pixels(info.image_width, info.image_height);
    }
    jpeg_destroy_decompress(&info);
    return pixels;
}

int64_t DeclaredPixelsPng(TFileBytes file) {
    return Pixels(Be32(file, 16), Be32(file, 20));
}

int64_t DeclaredPixelsGif(TFileBytes file) { return Pixels(Le(file, 6, 2), Le(file, 8, 2)); }

int64_t DeclaredPixelsTiff(TFileBytes file) {
    TTiffSource source{file};
    const TTiffHandle tiff = OpenTiffInMemory(source);
    if (!tiff) return 0;
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    return Pixels(width, height);
}

int64_t DeclaredPixelsWebp(TFileBytes file) {
    int width = 0;
    int height = 0;
    if (WebPGetInfo(file.data(), file.size(), &width, &height) == 0) return 0;
    return Pixels(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
}

int64_t DeclaredPixelsHeif(TFileBytes file) {
    heif_context* context = heif_context_alloc();
    int64_t pixels = 0;
    heif_image_handle* handle = nullptr;
    if (heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        pixels = Pixels(static_cast<uint64_t>(std::max(0, heif_image_handle_get_ispe_width(handle))),
                        static_cast<uint64_t>(std::max(0, heif_image_handle_get_ispe_height(handle))));
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return pixels;
}

}  // namespace imgrectify::fuzz
