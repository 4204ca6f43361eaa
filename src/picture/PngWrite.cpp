// PNG encoding through libpng: colour type 2 at 8 bits for pictures of 16 bits and more,
// colour type 3 at the picture's own depth with its whole palette otherwise. Only IHDR, PLTE,
// IDAT and IEND; Sub filter on every row; deflate level 7 with zlib's default window, memory
// and strategy; the compressed stream in IDAT chunks of 65535 bytes, the last holding the rest.
// A large picture with threads offered has its rows filtered on them and deflated whole by
// libdeflate at the same level: the same image data in a quarter of the time or less.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "picture/Codecs.h"
#include "picture/ExifBlock.h"
#include "picture/PictureMetadata.h"

#include "ork/ByteOrder.h"
#include "picture/PngErrorJump.h"
#include "picture/WholeDeflate.h"

namespace imgrectify {
namespace {

constexpr int kCompressionLevel = 7;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
constexpr size_t kIdatSize = 65535;
constexpr size_t kSignatureSize = 8;

Error DescribeWriteError(const TPngErrors& errors) { return Error(TMessage::PngNotWritten, {errors.text}); }

void WriteToVector(png_structp png, png_bytep data, size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool stored = false;
    try {
        bytes->insert(bytes->end(), data, data + length);
        stored = true;
    } catch (const std::bad_alloc&) {
    }
    // libpng is told inside its own call, never by a throw through it.
    if (!stored) png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

class TPngEncoder {
public:
    TPngEncoder() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, PngErrorJump, PngDropWarning);
        if (png != nullptr) info = png_create_info_struct(png);
        if (png == nullptr || info == nullptr) {
            png_destroy_write_struct(&png, &info);
            throw std::bad_alloc();
        }
    }
    TPngEncoder(const TPngEncoder&) = delete;
    TPngEncoder& operator=(const TPngEncoder&) = delete;
    ~TPngEncoder() { png_destroy_write_struct(&png, &info); }

    TPngErrors errors;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

std::vector<png_color> PngPalette(const TBitmap& picture) {
    std::vector<png_color> palette;
    for (const TRGBQuad& entry : picture.Palette()) {
        palette.push_back({entry.rgbRed, entry.rgbGreen, entry.rgbBlue});
    }
    return palette;
}

void AppendChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t length) {
    const uint8_t header[8] = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                               static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length),
                               static_cast<uint8_t>(type[0]), static_cast<uint8_t>(type[1]),
                               static_cast<uint8_t>(type[2]), static_cast<uint8_t>(type[3])};
    out.insert(out.end(), header, header + 8);
    out.insert(out.end(), data, data + length);
    uLong crc = crc32(0L, header + 4, 4);
    if (length > 0) crc = crc32(crc, data, static_cast<uInt>(length));
    const uint8_t trailer[4] = {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                                static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
    out.insert(out.end(), trailer, trailer + 4);
}

// For a small picture libpng compresses with a smaller window and says so in the zlib header.
// The compressed data is then the same as with zlib's default window, which the header is set
// back to (FLEVEL kept, check bits recomputed).
void AnnounceDefaultWindow(std::vector<uint8_t>& stream) {
    if (stream.size() < 2) return;
    stream[0] = 0x78;  // deflate, 32 KiB window
    stream[1] &= 0xE0;
    stream[1] = static_cast<uint8_t>(stream[1] + (31 - (stream[0] * 256 + stream[1]) % 31) % 31);
}

// libpng cuts the compressed stream where its buffer fills, and may end with an empty IDAT
// when the stream fills its last buffer exactly; the stream is cut here instead, into chunks of
// exactly kIdatSize bytes and one with the rest. Other chunks pass through unchanged.
std::vector<uint8_t> CutImageData(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> stream;
    std::vector<uint8_t> out(file.begin(), file.begin() + kSignatureSize);
    bool streamWritten = false;
    for (size_t at = kSignatureSize; at + 12 <= file.size();) {
        const size_t length = LoadU32BigEndian(&file[at]);
        const char* type = reinterpret_cast<const char*>(&file[at + 4]);
        const uint8_t* data = &file[at + 8];
        if (std::memcmp(type, "IDAT", 4) == 0) {
            stream.insert(stream.end(), data, data + length);
        } else {
            if (!stream.empty() && !streamWritten) {
                AnnounceDefaultWindow(stream);
                for (size_t done = 0; done < stream.size(); done += kIdatSize) {
                    AppendChunk(out, "IDAT", stream.data() + done, std::min(kIdatSize, stream.size() - done));
                }
                streamWritten = true;
            }
            out.insert(out.end(), &file[at], &file[at] + 12 + length);
        }
        at += 12 + length;
    }
    return out;
}

// Filtered image data below this size is written by libpng even when threads are offered.
constexpr size_t kWholeDeflateBytes = size_t{4} << 20;
constexpr int kMaxFilterThreads = 8;

// The image data libpng would deflate: each row a filter-type byte (Sub) and the row's bytes,
// red-green-blue for colour, each byte less the byte one pixel (at least one byte) before it.
std::vector<uint8_t> SubFilteredRows(const TBitmap& rows, bool indexed, int threads) {
    const size_t rowBytes = (static_cast<size_t>(rows.Width()) * BitsPerPixel(rows.PixelFormat()) + 7) / 8;
    const size_t step = indexed ? std::max(1, BitsPerPixel(rows.PixelFormat()) / 8) : 3;
    std::vector<uint8_t> data((rowBytes + 1) * static_cast<size_t>(rows.Height()));
    const auto filter = [&](int first, int end) {
        std::vector<uint8_t> raw(rowBytes);
        for (int y = first; y < end; ++y) {
            const uint8_t* in = rows.ConstScanLine(y);
            if (indexed) {
                std::memcpy(raw.data(), in, rowBytes);
            } else {
                for (size_t x = 0; x < rowBytes; x += 3) raw[x] = in[x + 2], raw[x + 1] = in[x + 1], raw[x + 2] = in[x];
            }
            uint8_t* out = &data[(rowBytes + 1) * static_cast<size_t>(y)];
            out[0] = PNG_FILTER_VALUE_SUB;
            for (size_t i = 0; i < rowBytes; ++i) {
                out[1 + i] = static_cast<uint8_t>(raw[i] - (i >= step ? raw[i - step] : 0));
            }
        }
    };
    std::vector<std::thread> helpers;
    const int band = (rows.Height() + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        helpers.emplace_back(filter, std::min(rows.Height(), t * band), std::min(rows.Height(), (t + 1) * band));
    }
    filter(0, std::min(rows.Height(), band));
    for (std::thread& t : helpers) t.join();
    return data;
}

// The file libpng began (signature and every chunk before the image data), then the image data
// deflated whole, cut into IDAT chunks of kIdatSize bytes, and IEND.
std::vector<uint8_t> WithWholeImageData(std::vector<uint8_t> head, const std::vector<uint8_t>& filtered) {
    const std::vector<uint8_t> stream = WholeZlibStream(filtered.data(), filtered.size(), kCompressionLevel);
    for (size_t done = 0; done < stream.size(); done += kIdatSize) {
        AppendChunk(head, "IDAT", stream.data() + done, std::min(kIdatSize, stream.size() - done));
    }
    AppendChunk(head, "IEND", nullptr, 0);
    return head;
}

int FilterThreads(int requested) {
    if (requested > 0) return requested;
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxFilterThreads);
}

}  // namespace

std::vector<uint8_t> WritePngThreaded(const TBitmap& picture, const TPictureMetadata& metadata, int threads) {
    std::vector<uint8_t> bytes;
    if (picture.Empty()) return bytes;
    const bool indexed = IsPaletteFormat(picture.PixelFormat());
    TBitmap rows = picture;
    // Pictures of 16 bits and more are written as 24-bit colour; 32-bit keeps colours as held.
    if (!indexed) rows.SetPixelFormat(TPixelFormat::pf24bit);
    const std::vector<png_color> palette = indexed ? PngPalette(rows) : std::vector<png_color>{};

    std::vector<uint8_t> exif =
        metadata.exif ? ExifForUprightPicture(*metadata.exif, rows.Width(), rows.Height()) : std::vector<uint8_t>{};
    const size_t filteredBytes =
        ((static_cast<size_t>(rows.Width()) * BitsPerPixel(rows.PixelFormat()) + 7) / 8 + 1) * static_cast<size_t>(rows.Height());
    const bool whole = threads != 1 && filteredBytes >= kWholeDeflateBytes;

    TPngEncoder encoder;
    png_structp png = encoder.png;
    png_infop info = encoder.info;
    PngGuarded(png, encoder.errors, DescribeWriteError, [&] {
        png_set_write_fn(png, &bytes, WriteToVector, FlushNothing);
        png_set_IHDR(png, info, static_cast<png_uint_32>(rows.Width()),
                     static_cast<png_uint_32>(rows.Height()),
                     indexed ? BitsPerPixel(rows.PixelFormat()) : 8,
                     indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (indexed) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_compression_level(png, kCompressionLevel);
        png_set_compression_window_bits(png, kWindowBits);
        png_set_compression_mem_level(png, kMemoryLevel);
        png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
        // A profile libpng finds unfit for the picture is left out with a warning.
        png_set_benign_errors(png, 1);
        if (metadata.iccProfile) {
            png_set_iCCP(png, info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE, metadata.iccProfile->data(),
                         static_cast<png_uint_32>(metadata.iccProfile->size()));
        }
        if (!exif.empty()) png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()), exif.data());
        png_write_info(png, info);
        if (whole) return;
        if (!indexed) png_set_bgr(png);
        for (int y = 0; y < rows.Height(); ++y) {
            png_write_row(png, rows.ConstBits() + rows.Stride() * static_cast<size_t>(y));
        }
        png_write_end(png, nullptr);
    });
    if (whole) return WithWholeImageData(std::move(bytes), SubFilteredRows(rows, indexed, FilterThreads(threads)));
    return CutImageData(bytes);
}

std::vector<uint8_t> WritePng(const TBitmap& picture, const TPictureMetadata& metadata) {
    return WritePngThreaded(picture, metadata, 1);
}

}  // namespace imgrectify
