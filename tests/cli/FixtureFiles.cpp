#include "FixtureFiles.h"

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>


namespace imgrectify::testing {

namespace {

uint8_t Level(int x, int y) { return static_cast<uint8_t>((x * 37 + y * 23) & 0xFF); }

// Little-endian fields of the BMP and ICO headers.
class TByteWriter {
public:
    void U8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) { U8(v & 0xFF), U8(v >> 8); }
    void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

void InfoHeader(TByteWriter& w, int width, int height, int bits, uint32_t compression, uint32_t imageSize,
                uint32_t colours) {
    w.U32(40), w.U32(static_cast<uint32_t>(width)), w.U32(static_cast<uint32_t>(height));
    w.U16(1), w.U16(static_cast<uint32_t>(bits)), w.U32(compression), w.U32(imageSize);
    w.U32(2835), w.U32(2835), w.U32(colours), w.U32(0);
}

struct TFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

TFile OpenForWriting(const std::filesystem::path& path) {
    TFile file(std::fopen(path.c_str(), "wb"));
    if (!file) throw std::runtime_error("cannot create " + path.string());
    return file;
}

}  // namespace

TBitmap PatternPicture(TPixelFormat format, int width, int height) {
    TBitmap picture(width, height, format);
    if (IsPaletteFormat(format)) {
        const size_t entries = size_t{1} << BitsPerPixel(format);
        std::vector<TRGBQuad> palette(entries);
        for (size_t i = 0; i < entries; ++i) {
            const auto v = static_cast<uint8_t>(i * 255 / (entries - 1));
            palette[i] = {v, v, v, 0};
        }
        picture.SetPalette(palette);
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (size_t b = 0; b < picture.Stride(); ++b) row[b] = Level(static_cast<int>(b), y);
    }
    return picture;
}

void WriteGrayJpeg(const std::filesystem::path& path, int width, int height) {
    TFile file = OpenForWriting(path);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file.get());
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) row[static_cast<size_t>(x)] = Level(x, y);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

void WriteRgbaPng(const std::filesystem::path& path, int width, int height) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels.insert(pixels.end(), {Level(x, y), 80, 160, Level(y, x)});
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void WriteGif(const std::filesystem::path& path, int width, int height) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) throw std::runtime_error("cannot create " + path.string());
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i) {
        colours[i] = {static_cast<GifByteType>(i * 17), 100, static_cast<GifByteType>(255 - i * 17)};
    }
    ColorMapObject* map = GifMakeMapObject(16, colours);
    bool ok = EGifPutScreenDesc(gif, width, height, 4, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int y = 0; ok && y < height; ++y) {
        for (int x = 0; x < width; ++x) line[static_cast<size_t>(x)] = static_cast<GifPixelType>((x + y) % 16);
        ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
    GifFreeMapObject(map);
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    if (!ok) throw std::runtime_error("cannot write " + path.string());
}

void WriteRgbTiff(const std::filesystem::path& path, int width, int height) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) throw std::runtime_error("cannot create " + path.string());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
    bool ok = true;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int y = 0; ok && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[3 * static_cast<size_t>(x)] = Level(x, y);
            row[3 * static_cast<size_t>(x) + 1] = Level(y, x);
            row[3 * static_cast<size_t>(x) + 2] = 99;
        }
        ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    TIFFClose(tiff);
    if (!ok) throw std::runtime_error("cannot write " + path.string());
}

std::vector<uint8_t> Rle8BmpFile(int width, int height) {
    constexpr uint32_t kColours = 256;
    constexpr uint32_t kRle8 = 1;
    TByteWriter data;
    for (int y = 0; y < height; ++y) {
        data.U8(static_cast<uint32_t>(width)), data.U8(static_cast<uint32_t>(y * 40));  // one run
        data.U8(0), data.U8(0);                                                       // end of line
    }
    data.U8(0), data.U8(1);  // end of picture
    const auto dataSize = static_cast<uint32_t>(data.Bytes().size());
    const uint32_t offset = 14 + 40 + 4 * kColours;
    TByteWriter w;
    w.U8('B'), w.U8('M'), w.U32(offset + dataSize), w.U32(0), w.U32(offset);
    InfoHeader(w, width, height, 8, kRle8, dataSize, kColours);
    for (uint32_t i = 0; i < kColours; ++i) w.U8(i), w.U8(255 - i), w.U8(i / 2), w.U8(0);
    w.Bytes().insert(w.Bytes().end(), data.Bytes().begin(), data.Bytes().end());
    return w.Bytes();
}

std::vector<uint8_t> Icon32File(int width, int height) {
    const auto maskStride = static_cast<uint32_t>((width + 31) / 32 * 4);
    const auto pixelBytes = static_cast<uint32_t>(width * height * 4);
    const uint32_t imageSize = 40 + pixelBytes + maskStride * static_cast<uint32_t>(height);
    TByteWriter w;
    w.U16(0), w.U16(1), w.U16(1);  // icon directory with one entry
    w.U8(static_cast<uint32_t>(width)), w.U8(static_cast<uint32_t>(height)), w.U8(0), w.U8(0);
    w.U16(1), w.U16(32), w.U32(imageSize), w.U32(6 + 16);
    InfoHeader(w, width, 2 * height, 32, 0, pixelBytes, 0);  // colour and mask stacked
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) w.U8(Level(x, y)), w.U8(50), w.U8(200), w.U8(x == 0 ? 0 : 255);
    }
    for (uint32_t b = 0; b < maskStride * static_cast<uint32_t>(height); ++b) w.U8(0);
    return w.Bytes();
}

}  // namespace imgrectify::testing
