#include "picture/ExifBlock.h"

#include <libexif/exif-data.h>

#include <cstdlib>
#include <memory>

namespace imgrectify {
namespace {

struct TExifDataRelease {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using TExifData = std::unique_ptr<ExifData, TExifDataRelease>;

// The block as libexif reads it, every tag kept as the camera wrote it (no tags added to follow
// the standard, none dropped as unknown, the maker note left alone); null when unreadable.
TExifData LoadExif(std::span<const uint8_t> tiffStream) {
    if (tiffStream.size() < 8) return nullptr;
    TExifData data(exif_data_new());
    if (!data) return nullptr;
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_option(data.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
    std::vector<uint8_t> app1(std::begin(kExifApp1Header), std::end(kExifApp1Header));
    app1.insert(app1.end(), tiffStream.begin(), tiffStream.end());
    exif_data_load_data(data.get(), app1.data(), static_cast<unsigned int>(app1.size()));
    for (ExifContent* directory : data->ifd) {
        if (directory != nullptr && directory->count > 0) return data;
    }
    return nullptr;  // nothing libexif could read
}

ExifEntry* EntryOf(ExifData* data, ExifIfd ifd, ExifTag tag) {
    return data->ifd[ifd] != nullptr ? exif_content_get_entry(data->ifd[ifd], tag) : nullptr;
}

// The first value of a SHORT or LONG entry (some writers store a SHORT tag as LONG), nullopt for
// any other type or an empty entry.
std::optional<unsigned> NumberValue(ExifData* data, ExifEntry* entry) {
    if (entry == nullptr || entry->components < 1 || entry->data == nullptr) return std::nullopt;
    const ExifByteOrder order = exif_data_get_byte_order(data);
    if (entry->format == EXIF_FORMAT_SHORT && entry->size >= 2) return exif_get_short(entry->data, order);
    if (entry->format == EXIF_FORMAT_LONG && entry->size >= 4) return exif_get_long(entry->data, order);
    return std::nullopt;
}

void RemoveEntry(ExifData* data, ExifIfd ifd, ExifTag tag) {
    if (ExifEntry* entry = EntryOf(data, ifd, tag)) exif_content_remove_entry(data->ifd[ifd], entry);
}

// A SHORT or LONG size tag takes the new value where its type holds it and goes otherwise.
void SetSizeTag(ExifData* data, ExifIfd ifd, ExifTag tag, int value) {
    ExifEntry* entry = EntryOf(data, ifd, tag);
    if (entry == nullptr) return;
    const ExifByteOrder order = exif_data_get_byte_order(data);
    if (entry->format == EXIF_FORMAT_LONG && entry->components == 1 && entry->size >= 4) {
        exif_set_long(entry->data, order, static_cast<ExifLong>(value));
    } else if (entry->format == EXIF_FORMAT_SHORT && entry->components == 1 && entry->size >= 2 &&
               value <= 0xFFFF) {
        exif_set_short(entry->data, order, static_cast<ExifShort>(value));
    } else {
        exif_content_remove_entry(data->ifd[ifd], entry);
    }
}

// The pixels are upright: the first image's orientation becomes one SHORT 1, whatever type or
// count the camera gave it, and a stray orientation in another directory, which some readers
// still apply, goes.
void MarkUpright(ExifData* data) {
    if (EntryOf(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION) != nullptr) {
        RemoveEntry(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION);
        ExifEntry* upright = exif_entry_new();
        if (upright != nullptr) {
            exif_content_add_entry(data->ifd[EXIF_IFD_0], upright);
            exif_entry_initialize(upright, EXIF_TAG_ORIENTATION);  // one SHORT: 1
            exif_entry_unref(upright);
        }
    }
    for (const ExifIfd ifd : {EXIF_IFD_EXIF, EXIF_IFD_GPS, EXIF_IFD_INTEROPERABILITY}) {
        RemoveEntry(data, ifd, EXIF_TAG_ORIENTATION);
    }
}

// The thumbnail is a small copy of the old pixels, wrong for new ones: its bytes and the whole
// second image directory that describes it go.
void RemoveThumbnail(ExifData* data) {
    std::free(data->data);  // libexif's default allocator is calloc/free
    data->data = nullptr;
    data->size = 0;
    ExifContent* thumbnail = data->ifd[EXIF_IFD_1];
    while (thumbnail != nullptr && thumbnail->count > 0) {
        exif_content_remove_entry(thumbnail, thumbnail->entries[thumbnail->count - 1]);
    }
}

}  // namespace

int ExifOrientation(std::span<const uint8_t> tiffStream) {
    const TExifData data = LoadExif(tiffStream);
    if (!data) return 1;
    const auto value = NumberValue(data.get(), EntryOf(data.get(), EXIF_IFD_0, EXIF_TAG_ORIENTATION));
    return value && *value >= 1 && *value <= 8 ? static_cast<int>(*value) : 1;
}

std::optional<double> ExifFocalLength35mm(std::span<const uint8_t> tiffStream) {
    const TExifData data = LoadExif(tiffStream);
    if (!data) return std::nullopt;
    const auto value = NumberValue(
        data.get(), EntryOf(data.get(), EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM));
    if (!value || *value == 0) return std::nullopt;
    return static_cast<double>(*value);
}

std::vector<uint8_t> ExifForUprightPicture(std::span<const uint8_t> tiffStream, int width, int height) {
    const TExifData data = LoadExif(tiffStream);
    if (!data) return {};
    ExifData* exif = data.get();
    MarkUpright(exif);
    RemoveThumbnail(exif);
    SetSizeTag(exif, EXIF_IFD_0, EXIF_TAG_IMAGE_WIDTH, width);
    SetSizeTag(exif, EXIF_IFD_0, EXIF_TAG_IMAGE_LENGTH, height);
    SetSizeTag(exif, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, width);
    SetSizeTag(exif, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, height);

    unsigned char* saved = nullptr;
    unsigned int size = 0;
    exif_data_save_data(exif, &saved, &size);
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(saved, &std::free);
    if (saved == nullptr || size <= sizeof kExifApp1Header) return {};
    return std::vector<uint8_t>(saved + sizeof kExifApp1Header, saved + size);
}

}  // namespace imgrectify
