// WebP decoding through libwebp: lossy and lossless, the first frame of an animation drawn at
// its place on the canvas. Pictures without alpha become pf24bit; with alpha (or an animation
// frame that leaves part of the canvas bare) pf32bit with colours multiplied by alpha, as drawn
// over black. The ICCP and EXIF chunks come with the picture.
//
// A few bytes of WebP can claim a canvas of hundreds of megabytes. A picture beyond what its
// file's bytes plausibly hold (as much as 64 MiB take, and 1024 bytes for each byte of the file)
// is decoded once to a few pixels first, which libwebp does while holding little more than the
// data fills; only a frame that decodes is given its picture, and a canvas its first frame does
// not fill is not made at all.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <string>

#include "ork/Error.h"
#include "picture/Codecs.h"
#include "picture/ExifBlock.h"
#include "picture/PictureMemory.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {
namespace {

[[noreturn]] void Refuse(const std::string& reason) {
    throw Error(TMessage::WebpNotValid, {reason});
}

const char* StatusText(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
        case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
        case VP8_STATUS_BITSTREAM_ERROR: return "its image data is damaged";
        case VP8_STATUS_UNSUPPORTED_FEATURE: return "it uses a feature that is not supported";
        case VP8_STATUS_NOT_ENOUGH_DATA: return "the file ends before the image is complete";
        default: return "it cannot be decoded";
    }
}

struct TDemuxRelease {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
using TDemux = std::unique_ptr<WebPDemuxer, TDemuxRelease>;

struct TFrame {
    WebPIterator iterator{};
    TFrame() = default;
    TFrame(const TFrame&) = delete;
    TFrame& operator=(const TFrame&) = delete;
    ~TFrame() { WebPDemuxReleaseIterator(&iterator); }
};

void TakeChunk(WebPDemuxer* demux, const char* fourcc, TPictureMetadata& metadata, bool exif) {
    WebPChunkIterator chunk{};
    if (WebPDemuxGetChunk(demux, fourcc, 1, &chunk) != 0) {
        const std::span<const uint8_t> bytes(chunk.chunk.bytes, chunk.chunk.size);
        // Some writers put JPEG's "Exif\0\0" in front of the block.
        if (exif && bytes.size() > sizeof kExifApp1Header &&
            std::memcmp(bytes.data(), kExifApp1Header, sizeof kExifApp1Header) == 0) {
            metadata.SetExif(bytes.subspan(sizeof kExifApp1Header));
        } else if (exif) {
            metadata.SetExif(bytes);
        } else {
            metadata.SetIccProfile(bytes);
        }
    }
    WebPDemuxReleaseChunkIterator(&chunk);
}

// The frame's pixels into picture's rows, blue, green, red (and alpha, multiplied in).
void DecodeInto(const WebPIterator& frame, TBitmap& picture) {
    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config) == 0) Refuse("libwebp does not match");
    config.output.colorspace = picture.PixelFormat() == TPixelFormat::pf32bit ? MODE_bgrA : MODE_BGR;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = picture.Bits();
    config.output.u.RGBA.stride = static_cast<int>(picture.Stride());
    config.output.u.RGBA.size = picture.ByteCount();
    const VP8StatusCode status = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) Refuse(StatusText(status));
}

bool WithinDataBound(int64_t width, int64_t height, size_t fileBytes) {
    constexpr uint64_t kFreeBytes = uint64_t{64} << 20;
    constexpr uint64_t kBytesPerFileByte = 1024;
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * kCountedBytesPerPixel <=
           kFreeBytes + kBytesPerFileByte * fileBytes;
}

// Decodes the frame scaled down to a 64th of its sides, so that damaged data fails before the
// full picture is made.
void ProveFrame(const WebPIterator& frame) {
    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config) == 0) Refuse("libwebp does not match");
    config.options.use_scaling = 1;
    config.options.scaled_width = (frame.width + 63) / 64;
    config.options.scaled_height = (frame.height + 63) / 64;
    config.output.colorspace = MODE_BGR;
    const VP8StatusCode status = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) Refuse(StatusText(status));
}

}  // namespace

TBitmap ReadWebp(TFileBytes file, TPictureMetadata& metadata) {
    const WebPData data{file.data(), file.size()};
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    const TDemux demux(WebPDemuxPartial(&data, &state));
    if (!demux || state != WEBP_DEMUX_DONE) {
        Refuse(state == WEBP_DEMUX_PARSING_HEADER || state == WEBP_DEMUX_PARSED_HEADER
                   ? "the file ends before the image is complete"
                   : "it is not a WebP file or its chunks are damaged");
    }
    const auto canvasWidth = static_cast<int64_t>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
    const auto canvasHeight = static_cast<int64_t>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
    if (canvasWidth * canvasHeight > kMaxPixelCount) CheckPictureSize(canvasWidth, canvasHeight);
    TFrame frame;
    if (WebPDemuxGetFrame(demux.get(), 1, &frame.iterator) == 0) Refuse("it holds no image");
    const WebPIterator& first = frame.iterator;
    if (first.x_offset < 0 || first.y_offset < 0 || first.width <= 0 || first.height <= 0 ||
        first.x_offset + int64_t{first.width} > canvasWidth || first.y_offset + int64_t{first.height} > canvasHeight) {
        Refuse("its first frame lies outside the picture");
    }
    const bool coversCanvas = first.x_offset == 0 && first.y_offset == 0 &&
                              first.width == canvasWidth && first.height == canvasHeight;
    if (!WithinDataBound(canvasWidth, canvasHeight, file.size())) {
        if (!coversCanvas) {
            throw Error(TMessage::WebpLargerThanData,
                        {std::to_string(canvasWidth), std::to_string(canvasHeight), std::to_string(file.size())});
        }
        ProveFrame(first);
    }
    CheckPictureSize(canvasWidth, canvasHeight);
    const TPixelFormat format =
        first.has_alpha != 0 || !coversCanvas ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;

    TBitmap picture(static_cast<int>(canvasWidth), static_cast<int>(canvasHeight), format);
    if (coversCanvas) {
        DecodeInto(first, picture);
    } else {
        // The rest of the canvas stays transparent black until later frames would cover it.
        TBitmap part(first.width, first.height, TPixelFormat::pf32bit);
        DecodeInto(first, part);
        for (int y = 0; y < part.Height(); ++y) {
            std::memcpy(picture.ScanLine(first.y_offset + y) + size_t{4} * static_cast<size_t>(first.x_offset),
                        part.ConstScanLine(y), size_t{4} * static_cast<size_t>(part.Width()));
        }
    }
    if (format == TPixelFormat::pf32bit) picture.SetAlphaInUse(true);

    const uint32_t flags = WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS);
    if ((flags & ICCP_FLAG) != 0) TakeChunk(demux.get(), "ICCP", metadata, false);
    if ((flags & EXIF_FLAG) != 0) TakeChunk(demux.get(), "EXIF", metadata, true);
    if (metadata.exif) metadata.orientation = ExifOrientation(*metadata.exif);
    return picture;
}

}  // namespace imgrectify
