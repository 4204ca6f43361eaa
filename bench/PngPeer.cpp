#include "PngPeer.h"

#include <png.h>
#include <zlib.h>

#include <stdexcept>

namespace imgrectify::bench {

namespace {

void Append(png_structp png, png_bytep data, size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void Flush(png_structp) {}

class TWriter {
public:
    TWriter() {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
        if (info_ == nullptr) {
            png_destroy_write_struct(&png_, &info_);
            throw std::runtime_error("libpng could not start");
        }
    }
    ~TWriter() { png_destroy_write_struct(&png_, &info_); }
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

}  // namespace

std::vector<uint8_t> PeerPng(const TBitmap& picture) {
    std::vector<uint8_t> bytes;
    TWriter writer;
    png_structp png = writer.png_;
    // The benchmark's own picture and memory: libpng's longjmp is not expected here.
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng failed");
    png_set_write_fn(png, &bytes, Append, Flush);
    png_set_compression_level(png, 7);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_set_IHDR(png, writer.info_, static_cast<png_uint_32>(picture.Width()), static_cast<png_uint_32>(picture.Height()),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, writer.info_);
    png_set_bgr(png);
    for (int y = 0; y < picture.Height(); ++y) png_write_row(png, picture.ConstScanLine(y));
    png_write_end(png, writer.info_);
    return bytes;
}

}  // namespace imgrectify::bench
