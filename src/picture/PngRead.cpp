// PNG decoding through libpng. The pixel format follows the file's colour type and depth:
// 1-bit -> pf1bit, 2/4-bit -> pf4bit, 8-bit palette -> pf8bit (gray of those depths with a gray
// palette), other gray and RGB -> pf24bit, anything with alpha -> pf32bit drawn over black.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ork/Error.h"
#include "picture/Codecs.h"
#include "picture/PngErrorJump.h"

namespace imgrectify {
namespace {

// No side can be longer than the largest picture has pixels.
constexpr png_uint_32 kMaxSide = static_cast<png_uint_32>(kMaxPixelCount);
// Deflate never packs more than 1032 bytes into one: a file smaller than its pixels divided by
// this cannot hold them, whatever its header says.
constexpr uint64_t kDeflateMaxRatio = 1032;
// Ancillary chunks are read into memory whole and kept until the end: bound both.
constexpr png_uint_32 kMaxAncillaryChunks = 1000;
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{8} << 20;

struct TPngReadErrors {
    TPngErrors errors;  // first member: libpng hands back a pointer to it
    // The size the file declares, for the message when it exceeds the limit.
    int64_t declaredWidth = 0;
    int64_t declaredHeight = 0;
    // libpng reports a size beyond png_set_user_limits as a warning before its IHDR error.
    bool beyondLimit = false;
};

Error Because(const std::string& reason) { return Error(TMessage::PngNotValid, {reason}); }

bool Mentions(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

Error DescribeReadError(const TPngErrors& errors) {
    const char* text = errors.text;
    const auto& read = reinterpret_cast<const TPngReadErrors&>(errors);
    if (read.beyondLimit) {
        return Error(TMessage::PictureTooLarge,
                     {std::to_string(read.declaredWidth), std::to_string(read.declaredHeight)});
    }
    if (Mentions(text, "CRC")) return Because("it contains invalid pieces of data (crc error)");
    if (errors.endOfData) return Because("the file ends before the image is complete");
    if (Mentions(text, "Not a PNG") || Mentions(text, "ASCII conversion")) {
        return Because("it does not begin with the PNG signature");
    }
    if (Mentions(text, "IHDR") || Mentions(text, "Invalid image") || Mentions(text, "Invalid bit depth") ||
        Mentions(text, "Invalid color type") || Mentions(text, "Unknown")) {
        return Because("its header (ihdr) is damaged");
    }
    if (Mentions(text, "PLTE") || Mentions(text, "palette")) {
        return Because("its palette (plte) is damaged");
    }
    if (Mentions(text, "IDAT") || Mentions(text, "image data") || Mentions(text, "header check") ||
        Mentions(text, "invalid") || Mentions(text, "too far back") || Mentions(text, "compressed")) {
        return Because("its compressed image data is damaged");
    }
    return Because(std::string("it contains invalid pieces of data (") + text + ")");
}

void NoteLimitWarning(png_structp png, png_const_charp text) {
    auto* errors = static_cast<TPngReadErrors*>(png_get_error_ptr(png));
    if (text != nullptr && Mentions(text, "exceeds user limit")) errors->beyondLimit = true;
}

struct TMemorySource {
    TFileBytes file;
    size_t position = 0;
    TPngErrors* errors = nullptr;
};

void ReadFromMemory(png_structp png, png_bytep target, size_t length) {
    auto* source = static_cast<TMemorySource*>(png_get_io_ptr(png));
    if (source->file.size() - source->position < length) {
        source->errors->endOfData = true;
        png_error(png, "Read Error");
    }
    std::memcpy(target, source->file.data() + source->position, length);
    source->position += length;
}

class TPngDecoder {
public:
    TPngDecoder() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, PngErrorJump, NoteLimitWarning);
        if (png != nullptr) info = png_create_info_struct(png);
        if (png == nullptr || info == nullptr) {
            png_destroy_read_struct(&png, &info, nullptr);
            throw std::bad_alloc();
        }
    }
    TPngDecoder(const TPngDecoder&) = delete;
    TPngDecoder& operator=(const TPngDecoder&) = delete;
    ~TPngDecoder() { png_destroy_read_struct(&png, &info, nullptr); }

    template <typename Call>
    void Guarded(Call&& call) {
        PngGuarded(png, errors.errors, DescribeReadError, call);
    }

    TPngReadErrors errors;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

// The size in the file's header, read without libpng, for the too-large message only.
void NoteDeclaredSize(TFileBytes file, TPngReadErrors& errors) {
    if (file.size() < 24 || std::memcmp(file.data() + 12, "IHDR", 4) != 0) return;
    errors.declaredWidth = png_get_uint_32(file.data() + 16);
    errors.declaredHeight = png_get_uint_32(file.data() + 20);
}

struct THeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int paletteSize = 0;
    int translucentEntries = 0;  // palette entries below full opacity
};

THeader ReadHeader(TPngDecoder& decoder, TMemorySource& source) {
    THeader header;
    png_structp png = decoder.png;
    png_infop info = decoder.info;
    decoder.Guarded([&] {
        png_set_user_limits(png, kMaxSide, kMaxSide);
        png_set_chunk_cache_max(png, kMaxAncillaryChunks);
        png_set_chunk_malloc_max(png, kMaxChunkBytes);
        // Only IHDR, PLTE, tRNS, IDAT and IEND shape the picture; every other chunk is skipped
        // unread, so none can make libpng take memory for its declared length.
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_set_read_fn(png, &source, ReadFromMemory);
        png_read_info(png, info);
        header.width = png_get_image_width(png, info);
        header.height = png_get_image_height(png, info);
        header.bitDepth = png_get_bit_depth(png, info);
        header.colorType = png_get_color_type(png, info);
        png_colorp palette = nullptr;
        if (png_get_PLTE(png, info, &palette, &header.paletteSize) == 0) header.paletteSize = 0;
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        if (header.colorType == PNG_COLOR_TYPE_PALETTE &&
            png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) != 0) {
            for (int i = 0; i < alphaCount; ++i) header.translucentEntries += alpha[i] < 255;
        }
    });
    return header;
}

int ChannelsOf(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        default: return 1;
    }
}

// Refuses a header whose pixels the rest of the file is too small to hold, before any pixel
// memory is taken for them.
void CheckDataCanHoldPixels(const THeader& header, const TMemorySource& source) {
    const uint64_t pixelBits = uint64_t{header.width} * header.height *
                               static_cast<uint64_t>(ChannelsOf(header.colorType) * header.bitDepth);
    const uint64_t remaining = source.file.size() - source.position;
    if (pixelBits / 8 > remaining * kDeflateMaxRatio) {
        throw Because("the file ends before the image is complete");
    }
}

bool HasAlpha(const THeader& header) {
    // A single transparent palette entry stays an ordinary colour, as does a gray or RGB key.
    return (header.colorType & PNG_COLOR_MASK_ALPHA) != 0 ||
           (header.colorType == PNG_COLOR_TYPE_PALETTE && header.translucentEntries > 1);
}

TPixelFormat FormatOf(const THeader& header) {
    if (HasAlpha(header)) return TPixelFormat::pf32bit;
    const bool indexed = header.colorType == PNG_COLOR_TYPE_PALETTE ||
                         (header.colorType == PNG_COLOR_TYPE_GRAY && header.bitDepth < 8);
    if (!indexed) return TPixelFormat::pf24bit;
    if (header.bitDepth == 1) return TPixelFormat::pf1bit;
    if (header.bitDepth < 8) return TPixelFormat::pf4bit;
    return TPixelFormat::pf8bit;
}

// Transformations that make libpng deliver rows in the picture's own layout; 2-bit rows stay
// packed and are widened to 4 bits afterwards.
void RequestLayout(TPngDecoder& decoder, const THeader& header, TPixelFormat format) {
    png_structp png = decoder.png;
    decoder.Guarded([&] {
        if (format == TPixelFormat::pf24bit || format == TPixelFormat::pf32bit) {
            if (header.colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
            if (format == TPixelFormat::pf32bit && header.colorType == PNG_COLOR_TYPE_PALETTE) {
                png_set_tRNS_to_alpha(png);
            }
            if ((header.colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
            png_set_strip_16(png);
            png_set_bgr(png);
        }
        png_set_interlace_handling(png);
        png_read_update_info(png, decoder.info);
    });
}

std::vector<TRGBQuad> PaletteOf(TPngDecoder& decoder, const THeader& header) {
    std::vector<TRGBQuad> palette;
    if (header.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(decoder.png, decoder.info, &entries, &count);
        for (int i = 0; i < count; ++i) {
            palette.push_back({entries[i].blue, entries[i].green, entries[i].red, 0});
        }
        return palette;
    }
    const int levels = 1 << header.bitDepth;
    for (int i = 0; i < levels; ++i) {
        const auto gray = static_cast<uint8_t>(i * 255 / (levels - 1));
        palette.push_back({gray, gray, gray, 0});
    }
    return palette;
}

void ReadRows(TPngDecoder& decoder, TBitmap& picture) {
    const size_t rowBytes = png_get_rowbytes(decoder.png, decoder.info);
    if (rowBytes > picture.Stride()) throw Because("its rows do not match its header");
    std::vector<png_bytep> rows(static_cast<size_t>(picture.Height()));
    uint8_t* const bits = picture.Bits();
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = bits + picture.Stride() * y;
    decoder.Guarded([&] {
        png_read_image(decoder.png, rows.data());
        png_read_end(decoder.png, nullptr);
    });
}

// Two-bit indices, packed four to a byte, become four-bit indices two to a byte.
void WidenTwoBitRows(TBitmap& picture) {
    std::vector<uint8_t> packed((static_cast<size_t>(picture.Width()) + 3) / 4);
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* row = picture.ScanLine(y);
        std::copy_n(row, packed.size(), packed.begin());
        std::fill_n(row, picture.Stride(), 0);
        for (int x = 0; x < picture.Width(); ++x) {
            const int index = (packed[x >> 2] >> (6 - 2 * (x & 3))) & 3;
            row[x >> 1] |= static_cast<uint8_t>((x & 1) ? index : index << 4);
        }
    }
}

int LargestIndex(const TBitmap& picture) {
    const int bits = BitsPerPixel(picture.PixelFormat());
    const int mask = (1 << bits) - 1;
    int largest = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* row = picture.ConstScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            const int bit = x * bits;
            largest = std::max(largest, (row[bit >> 3] >> (8 - bits - (bit & 7))) & mask);
        }
    }
    return largest;
}

// Colours held multiplied by alpha: the picture as drawn over black.
void Premultiply(TBitmap& picture) {
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* pixel = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, pixel += 4) {
            const unsigned alpha = pixel[3];
            for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>((pixel[c] * alpha + 127) / 255);
        }
    }
}

}  // namespace

TBitmap ReadPng(TFileBytes file) {
    TPngDecoder decoder;
    NoteDeclaredSize(file, decoder.errors);
    TMemorySource source{file, 0, &decoder.errors.errors};
    const THeader header = ReadHeader(decoder, source);
    CheckPictureSize(header.width, header.height);
    CheckDataCanHoldPixels(header, source);
    const TPixelFormat format = FormatOf(header);
    RequestLayout(decoder, header, format);

    TBitmap picture(static_cast<int>(header.width), static_cast<int>(header.height), format);
    ReadRows(decoder, picture);
    if (format == TPixelFormat::pf4bit && header.bitDepth == 2) WidenTwoBitRows(picture);
    if (IsPaletteFormat(format)) {
        if (header.colorType == PNG_COLOR_TYPE_PALETTE && LargestIndex(picture) >= header.paletteSize) {
            throw Because("a pixel refers to a colour its palette does not hold");
        }
        picture.SetPalette(PaletteOf(decoder, header));
    }
    if (format == TPixelFormat::pf32bit) {
        Premultiply(picture);
        picture.SetAlphaInUse(true);
    }
    return picture;
}

}  // namespace imgrectify
