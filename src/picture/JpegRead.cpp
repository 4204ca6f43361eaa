// JPEG decoding through libjpeg's 6b interface: colour files become pf24bit, gray files pf8bit
// with 236 gray levels. Warnings are ignored, so a file cut short opens with the rest filled in
// by the decoder.
#include <jerror.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "ork/Error.h"
#include "picture/Codecs.h"
#include "picture/JpegDataExtent.h"
#include "picture/JpegErrorJump.h"
#include "picture/JpegMetadata.h"
#include "picture/JpegReduced.h"
#include "picture/ReducedPicture.h"

namespace imgrectify {
namespace {

// A progressive file may carry any number of scans, each a pass over the whole picture; past
// this many the file is taken as damaged instead of being decoded for minutes.
constexpr int kMaxScans = 100;
constexpr int kGrayLevels = 236;

struct TScanLimit {
    jpeg_progress_mgr manager;  // first member: libjpeg hands back a pointer to it
};

void StopAfterScanLimit(j_common_ptr codec) {
    if (!codec->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(codec)->input_scan_number > kMaxScans) {
        ERREXIT(codec, JERR_BAD_PROGRESSION);
    }
}

class TJpegDecompressor {
public:
    TJpegDecompressor() {
        info.err = InstallJpegErrorJump(errors);
        JpegGuarded(errors, [this] { jpeg_create_decompress(&info); });
        limit.manager.progress_monitor = StopAfterScanLimit;
        info.progress = &limit.manager;
    }
    TJpegDecompressor(const TJpegDecompressor&) = delete;
    TJpegDecompressor& operator=(const TJpegDecompressor&) = delete;
    ~TJpegDecompressor() { jpeg_destroy_decompress(&info); }

    jpeg_decompress_struct info{};
    TJpegErrorJump errors{};
    TScanLimit limit{};
};

bool IsGray(const jpeg_decompress_struct& info) { return info.jpeg_color_space == JCS_GRAYSCALE; }
bool IsFourComponent(const jpeg_decompress_struct& info) {
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

void ChooseOutput(jpeg_decompress_struct& info) {
    if (IsGray(info)) {
        info.quantize_colors = TRUE;
        info.desired_number_of_colors = kGrayLevels;
    } else if (IsFourComponent(info)) {
        info.out_color_space = JCS_CMYK;
    } else {
        info.out_color_space = JCS_EXT_BGR;
    }
}

std::vector<TRGBQuad> GrayPalette(const jpeg_decompress_struct& info) {
    std::vector<TRGBQuad> palette(static_cast<size_t>(info.actual_number_of_colors));
    for (size_t i = 0; i < palette.size(); ++i) {
        const uint8_t level = info.colormap[0][i];
        palette[i] = {level, level, level, 0};
    }
    return palette;
}

// Ink coverage to blue, green, red. Files with an Adobe marker store the inks inverted.
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int channel = 0; channel < 3; ++channel) {
            const unsigned ink = inverted ? cmyk[channel] : 255u - cmyk[channel];
            bgr[2 - channel] = static_cast<uint8_t>((ink * k + 127) / 255);
        }
    }
}

}  // namespace

TBitmap ReadJpeg(TFileBytes file, TPictureMetadata& metadata) { return ReadJpegReduced(file, metadata, 0).picture; }

TReducedJpeg ReadJpegReduced(TFileBytes file, TPictureMetadata& metadata, int minLongSide) {
    TJpegDecompressor codec;
    jpeg_decompress_struct& info = codec.info;
    KeepJpegMetadataMarkers(codec.errors, info);
    const TJpegDataExtent data = MeasureJpegData(file);
    JpegGuarded(codec.errors, [&] {
        jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(data.usefulLength));
        jpeg_read_header(&info, TRUE);
    });
    TakeJpegMetadata(codec.errors, info, metadata);
    CheckPictureSize(info.image_width, info.image_height);
    // A progressive or multi-scan file keeps every coefficient of the picture: no more than
    // its data can fill, or libjpeg refuses with JERR_NO_BACKING_STORE before taking it.
    info.mem->max_memory_to_use =
        static_cast<long>(std::min<uint64_t>(LONG_MAX, CoefficientBytesDataCanFill(data.entropyBytes)));
    ChooseOutput(info);
    // libjpeg's reductions are done while decoding.
    const auto reduction =
        static_cast<unsigned>(ReductionFor(static_cast<int>(std::max(info.image_width, info.image_height)), minLongSide));
    info.scale_num = 1;
    info.scale_denom = reduction;
    JpegGuarded(codec.errors, [&] { jpeg_start_decompress(&info); });

    const bool gray = IsGray(info);
    TBitmap picture(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                    gray ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
    if (gray) picture.SetPalette(GrayPalette(info));
    const bool cmyk = info.out_color_space == JCS_CMYK;
    std::vector<uint8_t> cmykRow(cmyk ? size_t{4} * info.output_width : 0);
    uint8_t* const bits = picture.Bits();
    const size_t stride = picture.Stride();
    JpegGuarded(codec.errors, [&] {
        while (info.output_scanline < info.output_height) {
            uint8_t* row = bits + stride * info.output_scanline;
            JSAMPROW target = cmyk ? cmykRow.data() : row;
            jpeg_read_scanlines(&info, &target, 1);
            if (cmyk) CmykToBgr(cmykRow.data(), row, static_cast<int>(info.output_width),
                                info.saw_Adobe_marker);
        }
    });
    return {std::move(picture), static_cast<int>(reduction)};
}

}  // namespace imgrectify
