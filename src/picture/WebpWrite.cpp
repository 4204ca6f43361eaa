// WebP encoding through libwebp: lossy at quality 90, as the JPEG writer, from the picture's
// colours as 24-bit blue, green, red. With metadata the profile and the EXIF block (made fit
// for the upright picture) go into ICCP and EXIF chunks through libwebp's muxer.
#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>
#include <new>
#include <string>

#include "ork/Error.h"
#include "picture/Codecs.h"
#include "picture/ExifBlock.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {
namespace {

constexpr float kQuality = 90;

[[noreturn]] void Refuse(const std::string& reason) {
    throw Error(TMessage::WebpNotWritten, {reason});
}

struct TWebpFree {
    void operator()(uint8_t* bytes) const { WebPFree(bytes); }
};

struct TMuxRelease {
    void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

std::vector<uint8_t> WithMetadata(const std::vector<uint8_t>& image, const TBitmap& picture,
                                  const TPictureMetadata& metadata) {
    const std::vector<uint8_t> exif =
        metadata.exif ? ExifForUprightPicture(*metadata.exif, picture.Width(), picture.Height())
                      : std::vector<uint8_t>{};
    if (!metadata.iccProfile && exif.empty()) return image;
    const std::unique_ptr<WebPMux, TMuxRelease> mux(WebPMuxNew());
    if (!mux) throw std::bad_alloc();
    const WebPData bitstream{image.data(), image.size()};
    bool ok = WebPMuxSetImage(mux.get(), &bitstream, 1) == WEBP_MUX_OK;
    if (ok && metadata.iccProfile) {
        const WebPData profile{metadata.iccProfile->data(), metadata.iccProfile->size()};
        ok = WebPMuxSetChunk(mux.get(), "ICCP", &profile, 1) == WEBP_MUX_OK;
    }
    if (ok && !exif.empty()) {
        const WebPData block{exif.data(), exif.size()};
        ok = WebPMuxSetChunk(mux.get(), "EXIF", &block, 1) == WEBP_MUX_OK;
    }
    WebPData assembled{};
    if (!ok || WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) Refuse("the metadata cannot be added");
    const std::unique_ptr<uint8_t, TWebpFree> owned(const_cast<uint8_t*>(assembled.bytes));
    return std::vector<uint8_t>(assembled.bytes, assembled.bytes + assembled.size);
}

}  // namespace

std::vector<uint8_t> WriteWebp(const TBitmap& picture, const TPictureMetadata& metadata) {
    if (picture.Empty()) return {};
    if (picture.Width() > WEBP_MAX_DIMENSION || picture.Height() > WEBP_MAX_DIMENSION) {
        Refuse("a side is longer than 16383 pixels");
    }
    // Every format is written as 24-bit colour; a 32-bit picture keeps its colours as held.
    TBitmap colour = picture;
    colour.SetPixelFormat(TPixelFormat::pf24bit);
    uint8_t* encoded = nullptr;
    const size_t size = WebPEncodeBGR(colour.ConstBits(), colour.Width(), colour.Height(),
                                      static_cast<int>(colour.Stride()), kQuality, &encoded);
    const std::unique_ptr<uint8_t, TWebpFree> owned(encoded);
    if (size == 0 || encoded == nullptr) Refuse("the encoder failed");
    const std::vector<uint8_t> image(encoded, encoded + size);
    return WithMetadata(image, colour, metadata);
}

}  // namespace imgrectify
