// JPEG encoding through libjpeg's 6b interface: a baseline sequential colour JPEG of quality 90
// from RGB rows, whatever the picture's format.
#include <jerror.h>

#include <new>
#include <vector>

#include "picture/Codecs.h"
#include "picture/JpegErrorJump.h"
#include "picture/JpegMetadata.h"

namespace imgrectify {
namespace {

constexpr int kQuality = 90;
constexpr size_t kFirstOutputSize = 65536;

// Collects the compressed bytes in a vector that doubles whenever libjpeg has filled it.
struct TVectorDestination {
    jpeg_destination_mgr manager;  // first member: libjpeg hands back a pointer to it
    std::vector<uint8_t>* bytes;
};

TVectorDestination& DestinationOf(j_compress_ptr codec) {
    return *reinterpret_cast<TVectorDestination*>(codec->dest);
}

// Returns false when memory runs out; libjpeg is told inside its own call, never by a throw.
bool Grow(std::vector<uint8_t>& bytes, size_t size) {
    try {
        bytes.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void StartOutput(j_compress_ptr codec) {
    TVectorDestination& destination = DestinationOf(codec);
    if (!Grow(*destination.bytes, kFirstOutputSize)) ERREXIT1(codec, JERR_OUT_OF_MEMORY, 0);
    destination.manager.next_output_byte = destination.bytes->data();
    destination.manager.free_in_buffer = destination.bytes->size();
}

boolean GrowOutput(j_compress_ptr codec) {
    TVectorDestination& destination = DestinationOf(codec);
    // libjpeg calls this only when the whole buffer is full.
    const size_t used = destination.bytes->size();
    if (!Grow(*destination.bytes, used * 2)) ERREXIT1(codec, JERR_OUT_OF_MEMORY, 0);
    destination.manager.next_output_byte = destination.bytes->data() + used;
    destination.manager.free_in_buffer = destination.bytes->size() - used;
    return TRUE;
}

void FinishOutput(j_compress_ptr codec) {
    TVectorDestination& destination = DestinationOf(codec);
    destination.bytes->resize(destination.bytes->size() - destination.manager.free_in_buffer);
}

class TJpegCompressor {
public:
    explicit TJpegCompressor(std::vector<uint8_t>& bytes) {
        info.err = InstallJpegErrorJump(errors);
        JpegGuarded(errors, [this] { jpeg_create_compress(&info); });
        destination.manager.init_destination = StartOutput;
        destination.manager.empty_output_buffer = GrowOutput;
        destination.manager.term_destination = FinishOutput;
        destination.bytes = &bytes;
        info.dest = &destination.manager;
    }
    TJpegCompressor(const TJpegCompressor&) = delete;
    TJpegCompressor& operator=(const TJpegCompressor&) = delete;
    ~TJpegCompressor() { jpeg_destroy_compress(&info); }

    jpeg_compress_struct info{};
    TJpegErrorJump errors{};
    TVectorDestination destination{};
};

// Red, green, blue samples from a pf24bit row's blue, green, red bytes.
void RgbFromBgr(const uint8_t* bgr, uint8_t* rgb, int width) {
    for (int x = 0; x < width; ++x, bgr += 3, rgb += 3) {
        rgb[0] = bgr[2];
        rgb[1] = bgr[1];
        rgb[2] = bgr[0];
    }
}

}  // namespace

std::vector<uint8_t> WriteJpeg(const TBitmap& picture, const TPictureMetadata& metadata) {
    std::vector<uint8_t> bytes;
    if (picture.Empty()) return bytes;
    // Every format is written as 24-bit colour; a 32-bit picture keeps its colours as held.
    TBitmap colour = picture;
    colour.SetPixelFormat(TPixelFormat::pf24bit);

    const std::vector<uint8_t> exifSegment = JpegExifSegment(metadata, colour.Width(), colour.Height());
    TJpegCompressor codec(bytes);
    jpeg_compress_struct& info = codec.info;
    std::vector<uint8_t> row(size_t{3} * static_cast<size_t>(colour.Width()));
    JpegGuarded(codec.errors, [&] {
        info.image_width = static_cast<JDIMENSION>(colour.Width());
        info.image_height = static_cast<JDIMENSION>(colour.Height());
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, kQuality, TRUE);
        jpeg_start_compress(&info, TRUE);
        WriteJpegMetadata(info, exifSegment, metadata);
        while (info.next_scanline < info.image_height) {
            RgbFromBgr(colour.ConstBits() + colour.Stride() * info.next_scanline, row.data(),
                       colour.Width());
            JSAMPROW samples = row.data();
            jpeg_write_scanlines(&info, &samples, 1);
        }
        jpeg_finish_compress(&info);
    });
    return bytes;
}

}  // namespace imgrectify
