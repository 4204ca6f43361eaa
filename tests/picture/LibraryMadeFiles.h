/*
 * Turns small recipe structs into complete PNG, JPEG, GIF and TIFF files held in byte vectors, and
 * takes some of them apart again. A maker function sets up the library's codec from the recipe,
 * feeds it the rows and throws if the library reports a failure. libpng and libjpeg report errors
 * by a long jump back into the calling function, while giflib and libtiff return codes that are
 * gathered in one flag. The PNG chunk helpers work on byte offsets, so a test can change a chunk
 * in place and then renew its CRC.
 */
#pragma once
// Picture files made with the reference libraries themselves (libpng, libjpeg, giflib, libtiff),
// so that the decoders are tested on files no code of ours produced, and readers of those
// libraries to check what our encoders write.
#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include "picture/Bitmap.h"

namespace imgrectify::testfiles {

// ---- PNG -------------------------------------------------------------------------------------

struct TPngRecipe {
    int width = 0;
    int height = 0;
    // Colour type and bit depth must be a pair PNG allows, such as a palette with 1, 2, 4 or 8
    // bits; libpng refuses others and MakePng throws.
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    // Samples of 16 bits are big-endian here, since MakePng asks libpng for no byte swap.
    std::vector<uint8_t> rows{};  // packed rows as PNG stores them, no filter bytes
    std::vector<png_color> palette{};
    // May be shorter than the palette: PNG takes the entries without an alpha as opaque.
    std::vector<uint8_t> paletteAlpha{};      // tRNS of a palette file
    std::optional<png_color_16> colourKey{};  // tRNS of a gray or RGB file
    std::vector<uint8_t> exif{};              // eXIf content, when not empty
    std::vector<uint8_t> iccProfile{};        // iCCP profile, when not empty
};

inline size_t PngRowBytes(const TPngRecipe& recipe) {
    // One channel stands for both gray and palette files.
    int channels = 1;
    if (recipe.colorType == PNG_COLOR_TYPE_RGB) channels = 3;
    if (recipe.colorType == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
    if (recipe.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
    // Rounds up to whole bytes, as PNG starts a row on a byte boundary: 3 palette pixels of 4 bits
    // give (12 + 7) / 8 = 2 bytes.
    return (static_cast<size_t>(recipe.width) * channels * recipe.bitDepth + 7) / 8;
}

// libpng's write callback. It is called many times for one file, so it appends; the target vector
// comes from the pointer given to png_set_write_fn.
inline void AppendToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline std::vector<uint8_t> MakePng(const TPngRecipe& recipe) {
    std::vector<uint8_t> out;
    std::vector<png_bytep> rows(static_cast<size_t>(recipe.height));
    const size_t rowBytes = PngRowBytes(recipe);
    // Checked before libpng allocates anything, so this throw leaves nothing to free. A 3 x 2
    // palette picture of 4 bits needs 2 x 2 = 4 bytes.
    if (recipe.rows.size() != rowBytes * rows.size()) throw std::logic_error("MakePng: wrong row data size");
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = const_cast<png_bytep>(recipe.rows.data() + rowBytes * y);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error callback given, libpng jumps back here on an error. Both vectors were built
    // before this point, so the jump skips no destructor and the throw then cleans them up as
    // usual.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("MakePng: libpng refused the file");
    }
    png_set_write_fn(png, &out, AppendToVector, nullptr);
    // Comes before the other setters because libpng checks the palette and the transparency
    // against the colour type and depth stored here.
    png_set_IHDR(png, info, recipe.width, recipe.height, recipe.bitDepth, recipe.colorType,
                 recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!recipe.palette.empty()) png_set_PLTE(png, info, recipe.palette.data(), static_cast<int>(recipe.palette.size()));
    if (!recipe.paletteAlpha.empty()) {
        png_set_tRNS(png, info, recipe.paletteAlpha.data(), static_cast<int>(recipe.paletteAlpha.size()), nullptr);
    }
    // A colour key is a single colour and not a list of alphas, hence the null list and the count
    // of 0.
    if (recipe.colourKey) png_set_tRNS(png, info, nullptr, 0, &*recipe.colourKey);
    if (!recipe.iccProfile.empty()) {
        png_set_iCCP(png, info, "profile", PNG_COMPRESSION_TYPE_BASE, recipe.iccProfile.data(),
                     static_cast<png_uint_32>(recipe.iccProfile.size()));
    }
    if (!recipe.exif.empty()) {
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(recipe.exif.size()),
                       const_cast<png_bytep>(recipe.exif.data()));
    }
    // Writes the chunks that precede the pixels, so all the setters must have run by now.
    png_write_info(png, info);
    // libpng runs the seven Adam7 passes itself, so the rows are whole picture rows whether
    // interlaced or not.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// One chunk of a PNG file, its CRC checked.
struct TPngChunk {
    std::string type;
    std::vector<uint8_t> data;
    bool crcOk = false;
};

inline uint32_t BigEndian32(const uint8_t* p) {
    // Widened to unsigned before the shift, as a first byte of 0x80 or more would not fit a signed
    // int. The bytes 00 00 01 2C give 300.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Walks the file from the end of the 8-byte signature, which is skipped unchecked. A wrong CRC is
// recorded in the chunk and does not throw, so damaged files can be examined too; fewer than 12
// bytes left at the end are ignored.
inline std::vector<TPngChunk> PngChunks(const std::vector<uint8_t>& file) {
    std::vector<TPngChunk> chunks;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = BigEndian32(&file[at]);
        // The 12 bytes are length, type and CRC. The loop condition keeps the subtraction from
        // wrapping, and the test keeps the reads below inside the file: with exactly 12 bytes
        // left, just a length of 0 passes.
        if (length > file.size() - at - 12) throw std::runtime_error("PngChunks: chunk past the end");
        TPngChunk chunk;
        chunk.type.assign(reinterpret_cast<const char*>(&file[at + 4]), 4);
        chunk.data.assign(file.begin() + at + 8, file.begin() + at + 8 + length);
        // The CRC covers the type and the data but not the length field, hence 4 + length bytes
        // from the type on.
        const uLong crc = crc32(0, &file[at + 4], 4 + length);
        chunk.crcOk = crc == BigEndian32(&file[at + 8 + length]);
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

// Sets the CRC of the chunk whose type starts at typeOffset after its data was changed.
inline void FixPngCrc(std::vector<uint8_t>& file, size_t typeOffset) {
    const uint32_t length = BigEndian32(&file[typeOffset - 4]);
    const uLong crc = crc32(0, &file[typeOffset], 4 + length);
    for (int i = 0; i < 4; ++i) file[typeOffset + 4 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

// Returns the offset of the type and not of the chunk's start, in the form FixPngCrc wants; the
// data begins 4 bytes further on. With several chunks of one type, the first is found.
inline size_t FindChunk(const std::vector<uint8_t>& file, const char* type) {
    for (size_t at = 8; at + 12 <= file.size(); at += 12 + BigEndian32(&file[at])) {
        if (std::memcmp(&file[at + 4], type, 4) == 0) return at + 4;
    }
    throw std::runtime_error("FindChunk: no such chunk");
}

inline std::vector<uint8_t> Inflate(const std::vector<uint8_t>& stream, size_t expected) {
    // The spare byte makes a stream that is one byte too long show as expected + 1 bytes instead
    // of passing for a right one. A still longer stream does not fit and throws; a shorter one
    // returns what it holds.
    std::vector<uint8_t> out(expected + 1);
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size())) != Z_OK) {
        throw std::runtime_error("Inflate: damaged stream");
    }
    out.resize(length);
    return out;
}

// ---- JPEG ------------------------------------------------------------------------------------

struct TJpegRecipe {
    int width = 0;
    int height = 0;
    // Must agree with colorSpace: 3 for JCS_RGB, 1 for JCS_GRAYSCALE, 4 for JCS_CMYK.
    int components = 3;
    J_COLOR_SPACE colorSpace = JCS_RGB;
    std::vector<uint8_t> samples{};  // rows of width x components samples
    std::vector<jpeg_scan_info> scans{};  // a progressive scan script, or none
    // False leaves the choice to libjpeg, which writes the marker by itself for some colour
    // spaces.
    bool adobeMarker = false;
    std::vector<uint8_t> app1{};        // an APP1 segment's content, when not empty
    std::vector<uint8_t> iccProfile{};  // written as APP2 ICC_PROFILE segments, when not empty
};

struct TJpegFailure {
    // Must stay the first member: libjpeg knows just this part, and JpegTestJump casts its address
    // back to the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which would end the test process. libjpeg does not expect
// this callback to return, so it jumps to the setjmp of the function that owns the codec.
[[noreturn]] inline void JpegTestJump(j_common_ptr codec) {
    std::longjmp(reinterpret_cast<TJpegFailure*>(codec->err)->jump, 1);
}

inline std::vector<uint8_t> MakeJpeg(const TJpegRecipe& recipe) {
    jpeg_compress_struct info{};
    TJpegFailure failure{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&failure.manager);
    // Set after jpeg_std_error, which fills in all the callbacks and would overwrite it, and
    // before the codec is created, as creation can already fail.
    failure.manager.error_exit = JpegTestJump;
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw std::runtime_error("MakeJpeg: libjpeg refused the file");
    }
    jpeg_create_compress(&info);
    // libjpeg allocates the buffer and may replace it as the file grows; pointer and size are
    // final after jpeg_finish_compress, and freeing it is left to the caller.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = recipe.width;
    info.image_height = recipe.height;
    info.input_components = recipe.components;
    info.in_color_space = recipe.colorSpace;
    // Derives its settings from the input colour space, so that is set before. The marker and the
    // scan script are set after, or they would be reset here.
    jpeg_set_defaults(&info);
    if (recipe.adobeMarker) info.write_Adobe_marker = TRUE;
    if (!recipe.scans.empty()) {
        info.scan_info = recipe.scans.data();
        info.num_scans = static_cast<int>(recipe.scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    // Extra segments are accepted just between the start of compression and the first scanline.
    // One segment holds at most 65533 bytes of content.
    if (!recipe.app1.empty()) {
        jpeg_write_marker(&info, JPEG_APP0 + 1, recipe.app1.data(), static_cast<unsigned>(recipe.app1.size()));
    }
    if (!recipe.iccProfile.empty()) {
        // Splits a long profile over several numbered segments by itself.
        jpeg_write_icc_profile(&info, recipe.iccProfile.data(), static_cast<unsigned>(recipe.iccProfile.size()));
    }
    // libjpeg advances next_scanline as it takes rows, so the counter also gives the row's place
    // in the samples, which must hold width x height x components values.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(recipe.samples.data() +
                                            static_cast<size_t>(info.next_scanline) * recipe.width * recipe.components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

struct TDecodedJpeg {
    int width = 0;
    int height = 0;
    // 1 for a gray file, 3 for RGB, 4 for CMYK.
    int components = 0;
    bool progressive = false;
    std::vector<uint8_t> samples;
};

// Decodes with libjpeg's defaults: RGB for colour files.
inline TDecodedJpeg DecodeJpeg(const std::vector<uint8_t>& file) {
    jpeg_decompress_struct info{};
    TJpegFailure failure{};
    TDecodedJpeg decoded;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = JpegTestJump;
    // An error in one of the calls below lands here. The result was constructed earlier, so it is
    // destroyed normally by the throw.
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        throw std::runtime_error("DecodeJpeg: libjpeg refused the file");
    }
    jpeg_create_decompress(&info);
    // libjpeg reads from the vector's own memory, so the file must stay unchanged until decoding
    // ends.
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    decoded.progressive = info.progressive_mode;
    jpeg_start_decompress(&info);
    // The output size and component count are settled once decompression has started, so the
    // samples are sized after that call and before the row pointers are taken.
    decoded.width = static_cast<int>(info.output_width);
    decoded.height = static_cast<int>(info.output_height);
    decoded.components = info.output_components;
    decoded.samples.resize(static_cast<size_t>(decoded.width) * decoded.height * decoded.components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = decoded.samples.data() +
                       static_cast<size_t>(info.output_scanline) * decoded.width * decoded.components;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return decoded;
}

// ---- GIF -------------------------------------------------------------------------------------

struct TGifFrame {
    // Position of the frame on the GIF's logical screen, in pixels.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // When empty, the frame's indices refer to the global table.
    std::vector<GifColorType> localColours;  // power-of-two count, or empty
    int transparent = NO_TRANSPARENT_COLOR;
    bool interlaced = false;
    std::vector<uint8_t> indices;  // width x height, rows top-down
};

struct TGifRecipe {
    int width = 0;
    int height = 0;
    std::vector<GifColorType> globalColours;  // power-of-two count, or empty
    int background = 0;
    std::vector<TGifFrame> frames;
};

inline int AppendGifBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    // giflib compares this with the count it asked for and takes a difference as a failed write.
    return length;
}

// Null is giflib's way to say that there is no table. A count that is not a power of two gives
// null as well, so the recipes must keep to 2, 4, 8 up to 256. The caller frees the map.
inline ColorMapObject* MakeColourMap(const std::vector<GifColorType>& colours) {
    if (colours.empty()) return nullptr;
    return GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
}

inline std::vector<uint8_t> MakeGif(const TGifRecipe& recipe) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
    if (gif == nullptr) throw std::runtime_error("MakeGif: giflib refused to open");
    // Selects GIF89a, which the transparency extension below needs. It must precede the screen
    // descriptor, as the signature is written together with that.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = MakeColourMap(recipe.globalColours);
    bool ok = EGifPutScreenDesc(gif, recipe.width, recipe.height, 8, recipe.background, global) == GIF_OK;
    // giflib has made its own copy of the table, so this one can go at once; freeing null does
    // nothing.
    GifFreeMapObject(global);
    for (const TGifFrame& frame : recipe.frames) {
        // The control block applies to the image that follows it, so it is written before the
        // image descriptor. Its other fields stay zero: no delay and no disposal method.
        if (frame.transparent != NO_TRANSPARENT_COLOR) {
            GraphicsControlBlock control{};
            control.TransparentColor = frame.transparent;
            GifByteType extension[4];
            const size_t length = EGifGCBToExtension(&control, extension);
            ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK;
        }
        ColorMapObject* local = MakeColourMap(frame.localColours);
        ok = ok && EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                                    local) == GIF_OK;
        GifFreeMapObject(local);
        std::vector<int> order;
        if (frame.interlaced) {
            // giflib stores lines in the order they come, and the interlaced flag just declares
            // that order. The four passes for a height of 10 give rows 0 8, 4, 2 6, 1 3 5 7 9.
            const int starts[] = {0, 4, 2, 1};
            const int steps[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < frame.height; y += steps[pass]) order.push_back(y);
        } else {
            for (int y = 0; y < frame.height; ++y) order.push_back(y);
        }
        for (const int y : order) {
            // A copy, because giflib takes a writable line and may mask its values in place, while
            // the recipe is const.
            std::vector<GifPixelType> line(frame.indices.begin() + static_cast<size_t>(y) * frame.width,
                                           frame.indices.begin() + static_cast<size_t>(y + 1) * frame.width);
            ok = ok && EGifPutLine(gif, line.data(), frame.width) == GIF_OK;
        }
    }
    // Closing comes first in the condition so that it happens after an earlier failure too: it
    // writes the trailer and frees the codec.
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok) throw std::runtime_error("MakeGif: giflib refused the file");
    return out;
}

// ---- TIFF ------------------------------------------------------------------------------------

struct TTiffPage {
    int width = 0;
    int height = 0;
    int samplesPerPixel = 3;
    int bitsPerSample = 8;
    int extraSample = -1;  // EXTRASAMPLE_ASSOCALPHA or _UNASSALPHA for a fourth sample
    std::vector<uint8_t> samples{};  // rows of width x samplesPerPixel samples (16-bit: native order)
    int orientation = 0;           // the orientation tag, when not 0
};

// A file that cannot be opened gives an empty vector and no exception.
inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the pages through libtiff into a temporary file and returns its bytes.
inline std::vector<uint8_t> MakeTiff(const std::vector<TTiffPage>& pages) {
    // The process id keeps test processes that run at the same time apart. Calls within one
    // process reuse the name, each removing its file at the end.
    const std::string path = ::testing::TempDir() + "made_" + std::to_string(::getpid()) + ".tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) throw std::runtime_error("MakeTiff: cannot create " + path);
    bool ok = true;
    for (const TTiffPage& page : pages) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, page.samplesPerPixel);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page.bitsPerSample);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                     page.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        // Small strips make even low pages span several: 5 rows give strips of 2, 2 and 1.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
        if (page.extraSample >= 0) {
            const uint16_t extra = static_cast<uint16_t>(page.extraSample);
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        if (pages.size() > 1) TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        if (page.orientation != 0) TIFFSetField(tiff, TIFFTAG_ORIENTATION, page.orientation);
        // A row of 5 RGB pixels with 16-bit samples takes 5 x 3 x 16 / 8 = 30 bytes.
        const size_t rowBytes = static_cast<size_t>(page.width) * page.samplesPerPixel * page.bitsPerSample / 8;
        for (int y = 0; y < page.height; ++y) {
            ok = ok && TIFFWriteScanline(tiff, const_cast<uint8_t*>(page.samples.data() + rowBytes * y),
                                         static_cast<uint32_t>(y), 0) == 1;
        }
        // Ends this page; the fields set in the next round belong to a new directory.
        ok = ok && TIFFWriteDirectory(tiff) == 1;
    }
    // Must precede the reading, since closing flushes what libtiff still holds.
    TIFFClose(tiff);
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    std::remove(path.c_str());
    // Thrown after the removal, so a refused file does not stay in the temporary folder.
    if (!ok) throw std::runtime_error("MakeTiff: libtiff refused the file");
    return bytes;
}

}  // namespace imgrectify::testfiles
