// Writes the seed corpus: small files of every kind each decoder reads, made by our own writers
// and by the reference libraries, one folder per target.
//   fuzz-make-seeds CORPUS_FOLDER
// Files are named seed-<what>; findings kept in the corpus have other names and stay untouched.
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BmpBytes.h"
#include "LibraryMadeFiles.h"
#include "picture/PictureMetadata.h"
#include "picture/Codecs.h"

namespace imgrectify::seeds {
namespace {

namespace fs = std::filesystem;
using testing::AppendLe;
using testing::BmpBytes;
using testing::DibHeaderBytes;
using testing::Rgb;
using testing::TBmpLayout;
using namespace testfiles;

using TBytes = std::vector<uint8_t>;

class TCorpus {
public:
    explicit TCorpus(fs::path root) : root_(std::move(root)) {}
    void Put(const std::string& target, const std::string& what, const TBytes& bytes) {
        fs::create_directories(root_ / target);
        std::ofstream out(root_ / target / ("seed-" + what), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write seed " + what);
        // The round trip reads the same files behind a byte that picks the decoder.
        if (target == "roundtrip") return;
        TBytes picked = {static_cast<uint8_t>(DecoderIndex(target))};
        picked.insert(picked.end(), bytes.begin(), bytes.end());
        Put("roundtrip", target + "-" + what, picked);
    }

private:
    static int DecoderIndex(const std::string& target) {
        const char* order[] = {"bmp", "ico", "jpeg", "png", "gif", "tiff"};
        for (int i = 0; i < 6; ++i)
            if (target == order[i]) return i;
        throw std::logic_error("unknown target " + target);
    }
    fs::path root_;
};

// A picture of the format whose bytes run through many values, so every index and channel varies.
TBitmap Pattern(int width, int height, TPixelFormat format) {
    TBitmap picture(width, height, format);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (size_t i = 0; i < picture.Stride(); ++i) row[i] = static_cast<uint8_t>(i * 37 + y * 11);
    }
    if (IsPaletteFormat(format)) {
        std::vector<TRGBQuad> palette(size_t{1} << BitsPerPixel(format));
        for (size_t i = 0; i < palette.size(); ++i) palette[i] = Rgb(uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7));
        picture.SetPalette(palette);
    }
    return picture;
}

TBitmap WithAlpha(TBitmap picture) {
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* p = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, p += 4) {
            p[3] = static_cast<uint8_t>(x * 40 + y * 9);
            for (int c = 0; c < 3; ++c) p[c] = std::min(p[c], p[3]);
        }
    }
    picture.SetAlphaInUse(true);
    return picture;
}

void BmpSeeds(TCorpus& corpus) {
    const struct { const char* what; TPixelFormat format; } own[] = {
        {"1bit", TPixelFormat::pf1bit},   {"4bit", TPixelFormat::pf4bit},   {"8bit", TPixelFormat::pf8bit},
        {"15bit", TPixelFormat::pf15bit}, {"16bit", TPixelFormat::pf16bit}, {"24bit", TPixelFormat::pf24bit},
        {"32bit", TPixelFormat::pf32bit},
    };
    for (const auto& o : own) corpus.Put("bmp", o.what, WriteBmp(Pattern(7, 5, o.format)));
    corpus.Put("bmp", "32bit-alpha", WriteBmp(WithAlpha(Pattern(5, 4, TPixelFormat::pf32bit))));
    TBitmap core = Pattern(6, 3, TPixelFormat::pf8bit);
    TPictureMetadata coreLayout;
    coreLayout.bmp = TBmpFileInfo{.coreHeader = true, .topDown = true};
    corpus.Put("bmp", "core-header-top-down", WriteBmp(core, coreLayout));

    const std::vector<TRGBQuad> table = {Rgb(0, 0, 0), Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255)};
    TBmpLayout rle8{.width = 5, .height = 3, .bits = 8, .compression = 1, .colorsUsed = 4, .table = table,
                    .pixels = {3, 1, 0, 0, 0, 3, 2, 3, 2, 0, 0, 2, 1, 1, 1, 3, 0, 1}};
    corpus.Put("bmp", "rle8", BmpBytes(rle8));
    TBmpLayout rle4{.width = 5, .height = 2, .bits = 4, .compression = 2, .colorsUsed = 4, .table = table,
                    .pixels = {5, 0x12, 0, 0, 0, 3, 0x32, 0x10, 2, 0x30, 0, 1}};
    corpus.Put("bmp", "rle4", BmpBytes(rle4));
    TBmpLayout masks{.headerSize = 124, .width = 2, .height = -2, .bits = 16, .compression = 3,
                     .masks = {0xF800, 0x07E0, 0x001F}, .pixels = {1, 2, 3, 4, 5, 6, 7, 8}};
    corpus.Put("bmp", "v5-masks", BmpBytes(masks));
    TBmpLayout alphaFields{.width = 2, .height = 1, .bits = 32, .compression = 6,
                           .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, .pixels = {1, 2, 3, 4, 5, 6, 7, 8}};
    corpus.Put("bmp", "alpha-bit-fields", BmpBytes(alphaFields));
    TBmpLayout os2{.headerSize = 16, .width = 2, .height = 2, .bits = 24, .pixels = TBytes(16, 0x5A)};
    corpus.Put("bmp", "os2-16-byte-header", BmpBytes(os2));
    const TBitmap flat = Pattern(3, 2, TPixelFormat::pf24bit);
    TBmpLayout jpeg{.width = 3, .height = 2, .bits = 0, .compression = 4, .pixels = WriteJpeg(flat)};
    corpus.Put("bmp", "wrapped-jpeg", BmpBytes(jpeg));
    TBmpLayout png{.width = 3, .height = 2, .bits = 0, .compression = 5, .pixels = WritePng(flat)};
    corpus.Put("bmp", "wrapped-png", BmpBytes(png));
}

uint64_t RowBytes(int width, int bits) { return (uint64_t(width) * bits + 31) / 32 * 4; }

std::vector<TRGBQuad> FullTable(int bits) {
    std::vector<TRGBQuad> table(size_t{1} << bits);
    for (size_t i = 0; i < table.size(); ++i) table[i] = Rgb(uint8_t(i * 5), uint8_t(i * 11), uint8_t(255 - i));
    return table;
}

// One bitmap image of an icon: header with the doubled height, a full colour table, colour rows
// and AND-mask rows, both bottom row first.
TBytes IconBitmap(int width, int height, uint16_t bits, uint8_t seed) {
    TBmpLayout l{.width = width, .height = 2 * height, .bits = bits};
    if (bits <= 8) l.table = FullTable(bits);
    TBytes out = DibHeaderBytes(l);
    const uint64_t colourBytes = RowBytes(width, bits) * height;
    const uint64_t maskBytes = RowBytes(width, 1) * height;
    for (uint64_t i = 0; i < colourBytes; ++i) out.push_back(static_cast<uint8_t>(i * seed + 3));
    for (uint64_t i = 0; i < maskBytes; ++i) out.push_back(static_cast<uint8_t>(0x0F ^ (i * seed)));
    return out;
}

TBytes IcoBytes(const std::vector<TBytes>& images) {
    TBytes out;
    AppendLe(out, 0, 2);
    AppendLe(out, 1, 2);
    AppendLe(out, images.size(), 2);
    size_t offset = 6 + 16 * images.size();
    for (const TBytes& image : images) {
        AppendLe(out, 0, 4);  // width, height, colours, reserved
        AppendLe(out, 1, 2);  // planes
        AppendLe(out, 0, 2);  // bits
        AppendLe(out, image.size(), 4);
        AppendLe(out, offset, 4);
        offset += image.size();
    }
    for (const TBytes& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

TBytes RgbaPng(int width, int height) {
    TPngRecipe recipe{.width = width, .height = height, .colorType = PNG_COLOR_TYPE_RGB_ALPHA};
    for (int i = 0; i < width * height * 4; ++i) recipe.rows.push_back(static_cast<uint8_t>(i * 29));
    return MakePng(recipe);
}

void IcoSeeds(TCorpus& corpus) {
    for (const uint16_t bits : {1, 4, 8, 24, 32}) {
        corpus.Put("ico", std::to_string(bits) + "bit", IcoBytes({IconBitmap(5, 3, bits, 7)}));
    }
    corpus.Put("ico", "png-image", IcoBytes({RgbaPng(3, 3)}));
    corpus.Put("ico", "two-sizes", IcoBytes({IconBitmap(2, 2, 8, 5), IconBitmap(4, 4, 32, 3), RgbaPng(2, 2)}));
}

// A JPEG through libjpeg with the given colour space and options.
struct TJpegSeed {
    int width = 8;
    int height = 8;
    J_COLOR_SPACE space = JCS_RGB;
    bool progressive = false;
    int restartRows = 0;
    bool fullChroma = false;
    bool arithmetic = false;
};

TBytes MakeSeedJpeg(const TJpegSeed& seed) {
    const int components = seed.space == JCS_GRAYSCALE ? 1 : seed.space == JCS_CMYK ? 4 : 3;
    jpeg_compress_struct info{};
    TJpegFailure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = JpegTestJump;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(failure.jump)) throw std::runtime_error("libjpeg refused a seed");
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = seed.width;
    info.image_height = seed.height;
    info.input_components = components;
    info.in_color_space = seed.space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    if (seed.progressive) jpeg_simple_progression(&info);
    info.restart_in_rows = seed.restartRows;
    info.arith_code = seed.arithmetic;
    if (seed.fullChroma && components == 3) info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    TBytes row(static_cast<size_t>(seed.width) * components);
    while (info.next_scanline < info.image_height) {
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 13 + info.next_scanline * 17);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    TBytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

void JpegSeeds(TCorpus& corpus) {
    corpus.Put("jpeg", "ours", WriteJpeg(Pattern(9, 7, TPixelFormat::pf24bit)));
    corpus.Put("jpeg", "colour-420", MakeSeedJpeg({.width = 16, .height = 16}));
    corpus.Put("jpeg", "colour-444-restarts", MakeSeedJpeg({.width = 17, .height = 9, .restartRows = 1, .fullChroma = true}));
    corpus.Put("jpeg", "gray", MakeSeedJpeg({.width = 8, .height = 5, .space = JCS_GRAYSCALE}));
    corpus.Put("jpeg", "cmyk", MakeSeedJpeg({.width = 8, .height = 8, .space = JCS_CMYK}));
    corpus.Put("jpeg", "progressive", MakeSeedJpeg({.width = 16, .height = 8, .progressive = true}));
    corpus.Put("jpeg", "arithmetic", MakeSeedJpeg({.width = 8, .height = 8, .arithmetic = true}));
    TBytes cut = MakeSeedJpeg({.width = 16, .height = 16});
    cut.resize(cut.size() - 30);  // inside the entropy-coded data
    corpus.Put("jpeg", "cut-short", cut);
}

TBytes PngOf(int colorType, int bitDepth, bool interlaced = false) {
    TPngRecipe recipe{.width = 5, .height = 3, .colorType = colorType, .bitDepth = bitDepth, .interlaced = interlaced};
    recipe.rows.resize(PngRowBytes(recipe) * recipe.height);
    for (size_t i = 0; i < recipe.rows.size(); ++i) recipe.rows[i] = static_cast<uint8_t>(i * 71 + 5);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // A full palette, so that every index the pattern makes has its colour.
        for (int i = 0; i < (1 << bitDepth); ++i) recipe.palette.push_back({uint8_t(i), uint8_t(i * 3), uint8_t(255 - i)});
    }
    return MakePng(recipe);
}

void PngSeeds(TCorpus& corpus) {
    corpus.Put("png", "ours-rgb", WritePng(Pattern(6, 4, TPixelFormat::pf24bit)));
    corpus.Put("png", "ours-palette", WritePng(Pattern(6, 4, TPixelFormat::pf4bit)));
    const struct { const char* what; int type; int depth; } kinds[] = {
        {"gray1", PNG_COLOR_TYPE_GRAY, 1},        {"gray2", PNG_COLOR_TYPE_GRAY, 2},
        {"gray4", PNG_COLOR_TYPE_GRAY, 4},        {"gray8", PNG_COLOR_TYPE_GRAY, 8},
        {"gray16", PNG_COLOR_TYPE_GRAY, 16},      {"rgb8", PNG_COLOR_TYPE_RGB, 8},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16},        {"palette1", PNG_COLOR_TYPE_PALETTE, 1},
        {"palette2", PNG_COLOR_TYPE_PALETTE, 2},  {"palette8", PNG_COLOR_TYPE_PALETTE, 8},
        {"gray-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8}, {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
    };
    for (const auto& k : kinds) corpus.Put("png", k.what, PngOf(k.type, k.depth));
    corpus.Put("png", "rgb8-interlaced", PngOf(PNG_COLOR_TYPE_RGB, 8, true));

    TPngRecipe translucent{.width = 3, .height = 2, .colorType = PNG_COLOR_TYPE_PALETTE, .bitDepth = 4,
                         .rows = {0x01, 0x20, 0x12, 0x00}};
    translucent.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}};
    translucent.paletteAlpha = {0, 128};
    corpus.Put("png", "palette-trns", MakePng(translucent));
    TPngRecipe keyed{.width = 2, .height = 2, .colorType = PNG_COLOR_TYPE_RGB, .bitDepth = 8, .rows = TBytes(12, 9)};
    keyed.colourKey = png_color_16{0, 9, 9, 9, 0};
    corpus.Put("png", "rgb-colour-key", MakePng(keyed));
}

std::vector<GifColorType> GifColours(int count) {
    std::vector<GifColorType> colours(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) colours[i] = {uint8_t(i * 60), uint8_t(255 - i * 30), uint8_t(i * 9)};
    return colours;
}

TBytes Indices(int count, int colours) {
    TBytes indices(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) indices[i] = static_cast<uint8_t>((i * 7 + i / 5) % colours);
    return indices;
}

void GifSeeds(TCorpus& corpus) {
    corpus.Put("gif", "whole-frame", MakeGif({.width = 5, .height = 4, .globalColours = GifColours(4),
                                             .frames = {{.width = 5, .height = 4, .indices = Indices(20, 4)}}}));
    corpus.Put("gif", "local-colours-interlaced",
               MakeGif({.width = 4, .height = 9, .frames = {{.width = 4, .height = 9, .localColours = GifColours(8),
                                                             .interlaced = true, .indices = Indices(36, 8)}}}));
    corpus.Put("gif", "transparent-part",
               MakeGif({.width = 6, .height = 5, .globalColours = GifColours(4), .background = 2,
                        .frames = {{.left = 1, .top = 2, .width = 3, .height = 2, .transparent = 1,
                                    .indices = Indices(6, 4)}}}));
    corpus.Put("gif", "two-frames",
               MakeGif({.width = 3, .height = 3, .globalColours = GifColours(2),
                        .frames = {{.width = 3, .height = 3, .indices = Indices(9, 2)},
                                   {.left = 1, .width = 2, .height = 1, .indices = Indices(2, 2)}}}));
}

// A TIFF page through libtiff with the given layout and compression.
struct TTiffSeed {
    int samples = 3;
    int bits = 8;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t compression = COMPRESSION_NONE;
    bool tiled = false;
    int extraSample = -1;
    int pages = 1;
};

TBytes MakeSeedTiff(const TTiffSeed& seed) {
    const std::string path = (fs::temp_directory_path() / ("seed-" + std::to_string(::getpid()) + ".tif")).string();
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) throw std::runtime_error("cannot create " + path);
    const int width = 16, height = 16;
    bool ok = true;
    for (int page = 0; page < seed.pages; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, seed.samples);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, seed.bits);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, seed.photometric);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, seed.compression);
        if (seed.extraSample >= 0) {
            const uint16_t extra = static_cast<uint16_t>(seed.extraSample);
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        if (seed.photometric == PHOTOMETRIC_PALETTE) {
            std::vector<uint16_t> red(size_t{1} << seed.bits), green(red.size()), blue(red.size());
            for (size_t i = 0; i < red.size(); ++i) red[i] = uint16_t(i * 4000), green[i] = uint16_t(65535 - i * 999), blue[i] = uint16_t(i * 77);
            TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        }
        if (seed.pages > 1) TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        const size_t rowBytes = (size_t(width) * seed.samples * seed.bits + 7) / 8;
        TBytes rows(rowBytes * height);
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 31 + page);
        if (seed.tiled) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
            ok = ok && TIFFWriteTile(tiff, rows.data(), 0, 0, 0, 0) > 0;
        } else {
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);  // JPEG strips hold whole 8-row blocks
            for (int y = 0; y < height; ++y) ok = ok && TIFFWriteScanline(tiff, rows.data() + rowBytes * y, y, 0) == 1;
        }
        ok = ok && TIFFWriteDirectory(tiff) == 1;
    }
    TIFFClose(tiff);
    TBytes bytes = ReadFileBytes(path);
    std::remove(path.c_str());
    if (!ok) throw std::runtime_error("libtiff refused a seed");
    return bytes;
}

void TiffSeeds(TCorpus& corpus) {
    corpus.Put("tiff", "rgb", MakeSeedTiff({}));
    corpus.Put("tiff", "rgb-lzw", MakeSeedTiff({.compression = COMPRESSION_LZW}));
    corpus.Put("tiff", "rgb-deflate-tiled", MakeSeedTiff({.compression = COMPRESSION_ADOBE_DEFLATE, .tiled = true}));
    corpus.Put("tiff", "rgb-jpeg", MakeSeedTiff({.compression = COMPRESSION_JPEG}));
    corpus.Put("tiff", "gray-packbits", MakeSeedTiff({.samples = 1, .photometric = PHOTOMETRIC_MINISBLACK,
                                                     .compression = COMPRESSION_PACKBITS}));
    corpus.Put("tiff", "bilevel-fax", MakeSeedTiff({.samples = 1, .bits = 1, .photometric = PHOTOMETRIC_MINISWHITE,
                                                   .compression = COMPRESSION_CCITTFAX4}));
    corpus.Put("tiff", "palette4", MakeSeedTiff({.samples = 1, .bits = 4, .photometric = PHOTOMETRIC_PALETTE}));
    corpus.Put("tiff", "rgba-unassociated", MakeSeedTiff({.samples = 4, .extraSample = EXTRASAMPLE_UNASSALPHA}));
    corpus.Put("tiff", "rgb16-two-pages", MakeSeedTiff({.bits = 16, .pages = 2}));
}

}  // namespace
}  // namespace imgrectify::seeds

int main(int argc, char** argv) {
    using namespace imgrectify::seeds;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    TIFFSetWarningHandler(nullptr);
    try {
        TCorpus corpus(argv[1]);
        BmpSeeds(corpus);
        IcoSeeds(corpus);
        JpegSeeds(corpus);
        PngSeeds(corpus);
        GifSeeds(corpus);
        TiffSeeds(corpus);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz-make-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
