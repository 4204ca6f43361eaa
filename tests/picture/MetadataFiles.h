/*
 * Builds EXIF blocks and ICC profiles as plain byte vectors and extracts them again from JPEG and
 * PNG files. MakeExif fills a libexif tree from a recipe and serialises it; ExifApp1 adds the
 * prefix a JPEG segment needs, and ReadExif turns a block back into plain fields. JpegExtras and
 * PngExtras parse no further than the header part of a file and return copies of the raw blocks.
 * Blocks travel between these functions without the six-byte prefix, which suits PNG as it is.
 */
#pragma once
// EXIF blocks and ICC profiles made with libexif and by the ICC header layout, and readers of
// what a JPEG or PNG file carries besides its pixels, through libjpeg, libpng and libexif: the
// ground truth of the metadata tests, independent of the program's own code.
#include <libexif/exif-data.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "LibraryMadeFiles.h"

namespace imgrectify::testfiles {

struct TExifRecipe {
    int orientation = 0;  // IFD0 Orientation, when not 0
    std::string make{};     // IFD0 Make, when not empty
    std::string model{};
    std::string dateTaken{};  // EXIF DateTimeOriginal, "YYYY:MM:DD HH:MM:SS"
    // Stored as a SHORT; 0 leaves the tag out.
    int focalLength35mm = 0;
    int pixelWidth = 0;  // EXIF PixelXDimension / PixelYDimension (LONG), when not 0
    // Written together with the width and just when that is not 0; a height alone has no effect.
    int pixelHeight = 0;
    std::vector<uint8_t> thumbnail{};  // a JPEG thumbnail in IFD1, when not empty
    // Intel is little-endian, Motorola big-endian.
    ExifByteOrder order = EXIF_BYTE_ORDER_INTEL;
};

// Adds an empty entry to a directory and returns it for the caller to fill. The directory takes
// its own reference, so after the unref the entry lives as long as data and must not be freed by
// the caller.
inline ExifEntry* NewExifEntry(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* entry = exif_entry_new();
    // Set before adding, because libexif holds a tag once per directory and compares it there.
    entry->tag = tag;
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_entry_unref(entry);
    return entry;
}

// A SHORT or LONG entry of one value.
inline void SetExifNumber(ExifData* data, ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned value) {
    ExifEntry* entry = NewExifEntry(data, ifd, tag);
    entry->format = format;
    entry->components = 1;
    entry->size = exif_format_get_size(format);
    // Comes from the C allocator because libexif frees it together with the entry.
    entry->data = static_cast<unsigned char*>(std::calloc(1, entry->size));
    // The value is stored in the byte order of the whole block: 6 as a SHORT is 06 00 in Intel
    // order and 00 06 in Motorola order. A format other than SHORT is written as four bytes, so
    // callers pass SHORT or LONG.
    if (format == EXIF_FORMAT_SHORT) {
        exif_set_short(entry->data, exif_data_get_byte_order(data), static_cast<ExifShort>(value));
    } else {
        exif_set_long(entry->data, exif_data_get_byte_order(data), value);
    }
}

inline void SetExifAscii(ExifData* data, ExifIfd ifd, ExifTag tag, const std::string& text) {
    ExifEntry* entry = NewExifEntry(data, ifd, tag);
    entry->format = EXIF_FORMAT_ASCII;
    // EXIF counts the closing zero as part of the text: "Maker" has 6 components.
    entry->components = text.size() + 1;
    entry->size = static_cast<unsigned>(text.size() + 1);
    entry->data = static_cast<unsigned char*>(std::calloc(1, text.size() + 1));
    std::memcpy(entry->data, text.c_str(), text.size() + 1);
}

// The block as a TIFF stream, without "Exif\0\0".
inline std::vector<uint8_t> MakeExif(const TExifRecipe& recipe) {
    ExifData* data = exif_data_new();
    // This option lets libexif alter tags to fit the EXIF specification; without it the block
    // holds what the recipe asks for.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_byte_order(data, recipe.order);
    if (recipe.orientation != 0) SetExifNumber(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION, EXIF_FORMAT_SHORT, recipe.orientation);
    if (!recipe.make.empty()) SetExifAscii(data, EXIF_IFD_0, EXIF_TAG_MAKE, recipe.make);
    if (!recipe.model.empty()) SetExifAscii(data, EXIF_IFD_0, EXIF_TAG_MODEL, recipe.model);
    if (!recipe.dateTaken.empty()) {
        SetExifAscii(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, recipe.dateTaken);
    }
    if (recipe.focalLength35mm != 0) {
        SetExifNumber(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM, EXIF_FORMAT_SHORT,
                      recipe.focalLength35mm);
    }
    if (recipe.pixelWidth != 0) {
        SetExifNumber(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, EXIF_FORMAT_LONG, recipe.pixelWidth);
        SetExifNumber(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, EXIF_FORMAT_LONG, recipe.pixelHeight);
    }
    if (!recipe.thumbnail.empty()) {
        // Allocated with malloc since the tree owns the thumbnail from here on and frees it when
        // it is released.
        data->data = static_cast<unsigned char*>(std::malloc(recipe.thumbnail.size()));
        std::memcpy(data->data, recipe.thumbnail.data(), recipe.thumbnail.size());
        data->size = static_cast<unsigned>(recipe.thumbnail.size());
        // 6 is the EXIF compression value for a JPEG thumbnail.
        SetExifNumber(data, EXIF_IFD_1, EXIF_TAG_COMPRESSION, EXIF_FORMAT_SHORT, 6);
    }
    unsigned char* saved = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &saved, &size);
    // The saved bytes are a separate allocation, so the tree can go before they are copied.
    exif_data_unref(data);
    // The size test keeps saved + 6 below from pointing past the end.
    if (saved == nullptr || size < 6) throw std::runtime_error("MakeExif: libexif wrote nothing");
    std::vector<uint8_t> block(saved + 6, saved + size);
    std::free(saved);
    return block;
}

// "Exif\0\0" and the block: an APP1 segment's content.
inline std::vector<uint8_t> ExifApp1(const std::vector<uint8_t>& block) {
    // Spelled as single bytes because a string literal would bring a third zero along.
    static constexpr uint8_t kHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    std::vector<uint8_t> segment(std::size(kHeader) + block.size());
    // The inner copy returns the position behind the prefix, where the block then begins. An empty
    // block leaves the six prefix bytes alone.
    std::copy(block.begin(), block.end(), std::copy(std::begin(kHeader), std::end(kHeader), segment.begin()));
    return segment;
}

// What libexif reads of a block.
struct TReadExif {
    // Without a value when the tag is missing or has another number format, which keeps that apart
    // from a stored 0.
    std::optional<unsigned> orientation;
    // Empty both for a missing tag and for one that is not ASCII.
    std::string make;
    std::string model;
    std::string dateTaken;
    std::optional<unsigned> pixelWidth;
    std::optional<unsigned> pixelHeight;
    bool hasThumbnail = false;
    // True when IFD1 has at least one entry, with or without thumbnail data.
    bool hasSecondDirectory = false;
};

inline std::optional<unsigned> ExifNumber(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (entry == nullptr) return std::nullopt;
    const ExifByteOrder order = exif_data_get_byte_order(data);
    // Reads the first value alone, so an entry holding 6 and 3 gives 6.
    if (entry->format == EXIF_FORMAT_SHORT) return exif_get_short(entry->data, order);
    if (entry->format == EXIF_FORMAT_LONG) return exif_get_long(entry->data, order);
    return std::nullopt;
}

inline std::string ExifText(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII) return {};
    // Bounded by the entry's size, as a file may store text without its closing zero. With one,
    // "Maker" in 6 bytes gives 5 characters.
    return std::string(reinterpret_cast<const char*>(entry->data), strnlen(reinterpret_cast<const char*>(entry->data), entry->size));
}

inline TReadExif ReadExif(const std::vector<uint8_t>& block) {
    // libexif's loader looks for the prefix that blocks are kept without. It runs with its default
    // options here, so it may correct entries while reading them.
    const std::vector<uint8_t> app1 = ExifApp1(block);
    ExifData* data = exif_data_new_from_data(app1.data(), static_cast<unsigned>(app1.size()));
    if (data == nullptr) throw std::runtime_error("ReadExif: libexif cannot read the block");
    TReadExif read;
    read.orientation = ExifNumber(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION);
    read.make = ExifText(data, EXIF_IFD_0, EXIF_TAG_MAKE);
    read.model = ExifText(data, EXIF_IFD_0, EXIF_TAG_MODEL);
    read.dateTaken = ExifText(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
    read.pixelWidth = ExifNumber(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION);
    read.pixelHeight = ExifNumber(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION);
    read.hasThumbnail = data->data != nullptr && data->size > 0;
    read.hasSecondDirectory = data->ifd[EXIF_IFD_1]->count > 0;
    exif_data_unref(data);
    return read;
}

// Overwrites four existing bytes and does not grow the vector, so at + 4 must not exceed its size.
// 300 becomes 00 00 01 2C.
inline void PutBigEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// A display profile of the ICC header layout with no tags but a filler of size - 132 bytes:
// enough for libpng's checks, and recognisable by its filler.
inline std::vector<uint8_t> MakeIccProfile(size_t size, uint8_t filler) {
    std::vector<uint8_t> profile(size, 0);
    // An ICC profile begins with its own length, which readers compare with the real one. The size
    // must be at least 132: a 128-byte header and the tag count.
    PutBigEndian32(profile, 0, static_cast<uint32_t>(size));
    std::memcpy(&profile[12], "mntr", 4);
    std::memcpy(&profile[16], "RGB ", 4);
    std::memcpy(&profile[20], "XYZ ", 4);
    profile[8] = 2;  // version 2.1
    profile[9] = 0x10;
    std::memcpy(&profile[36], "acsp", 4);
    // The three values have 16 fraction bits: 0xF6D6 / 65536 is about 0.9642, 0x10000 is 1 and
    // 0xD32D / 65536 about 0.8249.
    PutBigEndian32(profile, 68, 0x0000F6D6);  // D50 illuminant
    PutBigEndian32(profile, 72, 0x00010000);
    PutBigEndian32(profile, 76, 0x0000D32D);
    PutBigEndian32(profile, 128, 0);  // tag count
    // The values count up and wrap at 256, so lost or swapped parts show in a comparison. With
    // filler 1, byte 132 holds 133 and byte 255 holds 0.
    for (size_t i = 132; i < size; ++i) profile[i] = static_cast<uint8_t>(filler + i);
    return profile;
}

// The EXIF block and the ICC profile of a JPEG file, as libjpeg finds them.
struct TJpegExtras {
    std::vector<uint8_t> exif;
    std::vector<uint8_t> iccProfile;
    // Counts all APP1 segments, those without EXIF included, so a test can tell that a block was
    // written once.
    int app1Segments = 0;
};

inline TJpegExtras JpegExtras(const std::vector<uint8_t>& file) {
    jpeg_decompress_struct info{};
    TJpegFailure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = JpegTestJump;
    TJpegExtras extras;
    JOCTET* profile = nullptr;
    unsigned int profileSize = 0;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        throw std::runtime_error("JpegExtras: libjpeg refused the file");
    }
    jpeg_create_decompress(&info);
    // Must come before the header is read, since libjpeg drops these segments unless told to keep
    // them. The limit exceeds the longest possible segment, so none is cut short. APP2 is what
    // jpeg_read_icc_profile works from.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
        if (m->marker != JPEG_APP0 + 1) continue;
        ++extras.app1Segments;
        // Other data can use APP1 as well, so the prefix decides. A prefix with nothing behind it
        // is not taken, and with several EXIF segments the last one wins.
        if (m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) {
            extras.exif.assign(m->data + 6, m->data + m->data_length);
        }
    }
    // Joins the numbered parts into memory that the caller has to free; it returns false when
    // there is no complete profile.
    if (jpeg_read_icc_profile(&info, &profile, &profileSize)) {
        extras.iccProfile.assign(profile, profile + profileSize);
        std::free(profile);
    }
    // The saved markers belong to the codec, so everything has been copied out by now.
    jpeg_destroy_decompress(&info);
    return extras;
}

// The eXIf and iCCP content of a PNG file, as libpng reads them.
struct TPngExtras {
    std::vector<uint8_t> exif;
    std::vector<uint8_t> iccProfile;
};

// Read position in a file that it points to and does not own; the vector must outlive the reading.
struct TPngReadSource {
    const std::vector<uint8_t>* file;
    size_t at = 0;
};

inline void ReadFromTestVector(png_structp png, png_bytep out, size_t length) {
    auto* source = static_cast<TPngReadSource*>(png_get_io_ptr(png));
    // libpng expects the full length or an error. png_error does not return: it jumps to the
    // setjmp in PngExtras.
    if (source->at + length > source->file->size()) png_error(png, "short file");
    std::memcpy(out, source->file->data() + source->at, length);
    source->at += length;
}

inline TPngExtras PngExtras(const std::vector<uint8_t>& file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    TPngReadSource source{&file};
    TPngExtras extras;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("PngExtras: libpng refused the file");
    }
    png_set_read_fn(png, &source, ReadFromTestVector);
    // Stops at the first pixel data, so chunks placed after that are not seen.
    png_read_info(png, info);
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileSize)) {
        // The pointers from libpng's getters lead into its info struct, so the bytes are copied
        // before that is destroyed. A missing chunk leaves its vector empty.
        extras.iccProfile.assign(profile, profile + profileSize);
    }
    png_bytep exif = nullptr;
    png_uint_32 exifSize = 0;
    if (png_get_eXIf_1(png, info, &exifSize, &exif)) extras.exif.assign(exif, exif + exifSize);
    png_destroy_read_struct(&png, &info, nullptr);
    return extras;
}

}  // namespace imgrectify::testfiles
