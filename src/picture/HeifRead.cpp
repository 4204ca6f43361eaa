// HEIF (HEIC) and AVIF decoding through libheif and its decoder plugins: the primary image with
// the transformations the file states (rotation, mirroring, cropping) applied as libheif applies
// them, so the EXIF orientation, which only restates them, is not applied again. Pictures
// without alpha become pf24bit; with alpha pf32bit with colours multiplied by alpha, as drawn over
// black. The ICC profile and the EXIF block come with the picture.
#include <memory>
#include <string>
#include <vector>

#include "ork/ByteOrder.h"
#include "ork/Error.h"
#include "picture/Codecs.h"
#include "picture/HeifGrid.h"
#include "picture/HeifLibrary.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {
namespace {

struct THeifRelease {
    void operator()(heif_context* context) const { HeifApi().contextFree(context); }
    void operator()(const heif_image_handle* handle) const { HeifApi().imageHandleRelease(handle); }
    void operator()(const heif_image* image) const { HeifApi().imageRelease(image); }
};

class THeifReader {
public:
    // invalid: the message naming the format of the file
    explicit THeifReader(TMessage invalid) : invalid_(invalid) {}

    [[noreturn]] void Refuse(const std::string& reason) const { throw Error(invalid_, {reason}); }
    void Check(const heif_error& error) const {
        if (error.code != heif_error_Ok) Refuse(error.message != nullptr ? error.message : "unknown error");
    }

    TBitmap Read(TFileBytes file, TPictureMetadata& metadata) const;

private:
    TMessage invalid_;
};

void TakeProfile(const THeifApi& heif, const heif_image_handle* handle, TPictureMetadata& metadata) {
    const size_t size = heif.imageHandleGetRawColorProfileSize(handle);
    if (size > kMaxMetadataBlock) metadata.DropLargeProfile(size);
    if (size == 0 || size > kMaxMetadataBlock) return;
    std::vector<uint8_t> profile(size);
    if (heif.imageHandleGetRawColorProfile(handle, profile.data()).code == heif_error_Ok) {
        metadata.SetIccProfile(profile);
    }
}

// A HEIF EXIF item starts with the 4-byte offset of the TIFF header behind it.
void TakeExif(const THeifApi& heif, const heif_image_handle* handle, TPictureMetadata& metadata) {
    heif_item_id id = 0;
    if (heif.imageHandleGetListOfMetadataBlockIds(handle, "Exif", &id, 1) != 1) return;
    const size_t size = heif.imageHandleGetMetadataSize(handle, id);
    if (size < 4 || size > kMaxMetadataBlock + 4) return;
    std::vector<uint8_t> item(size);
    if (heif.imageHandleGetMetadata(handle, id, item.data()).code != heif_error_Ok) return;
    const uint64_t offset = LoadU32BigEndian(item.data());
    if (offset > size - 4) return;
    metadata.SetExif(std::span<const uint8_t>(item).subspan(4 + offset));
}

// Interleaved red, green, blue (and alpha) rows into the picture's blue, green, red (alpha).
void CopyPixels(const uint8_t* plane, int planeStride, bool alpha, TBitmap& picture) {
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* in = plane + static_cast<size_t>(planeStride) * static_cast<size_t>(y);
        uint8_t* out = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, in += channels, out += channels) {
            const unsigned a = alpha ? in[3] : 255u;
            out[0] = static_cast<uint8_t>((in[2] * a + 127) / 255);
            out[1] = static_cast<uint8_t>((in[1] * a + 127) / 255);
            out[2] = static_cast<uint8_t>((in[0] * a + 127) / 255);
            if (alpha) out[3] = in[3];
        }
    }
}

TBitmap THeifReader::Read(TFileBytes file, TPictureMetadata& metadata) const {
    CheckHeifGrid(file);
    const THeifApi& heif = HeifApi();
    const std::unique_ptr<heif_context, THeifRelease> context(heif.contextAlloc());
    if (!context) throw std::bad_alloc();
    Check(heif.contextReadFromMemoryWithoutCopy(context.get(), file.data(), file.size(), nullptr));
    heif_image_handle* rawHandle = nullptr;
    Check(heif.contextGetPrimaryImageHandle(context.get(), &rawHandle));
    const std::unique_ptr<const heif_image_handle, THeifRelease> handle(rawHandle);
    CheckPictureSize(heif.imageHandleGetIspeWidth(handle.get()),
                     heif.imageHandleGetIspeHeight(handle.get()));
    CheckPictureSize(heif.imageHandleGetWidth(handle.get()), heif.imageHandleGetHeight(handle.get()));

    const bool alpha = heif.imageHandleHasAlphaChannel(handle.get()) != 0;
    heif_image* rawImage = nullptr;
    Check(heif.decodeImage(handle.get(), &rawImage, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr));
    const std::unique_ptr<const heif_image, THeifRelease> image(rawImage);
    const int width = heif.imageGetWidth(image.get(), heif_channel_interleaved);
    const int height = heif.imageGetHeight(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif.imageGetPlaneReadonly(image.get(), heif_channel_interleaved, &stride);
    if (plane == nullptr || width <= 0 || height <= 0 || stride < width * (alpha ? 4 : 3)) {
        Refuse("its image cannot be decoded");
    }
    CheckPictureSize(width, height);
    TBitmap picture(width, height, alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    CopyPixels(plane, stride, alpha, picture);
    picture.SetAlphaInUse(alpha);
    TakeProfile(heif, handle.get(), metadata);
    TakeExif(heif, handle.get(), metadata);
    return picture;
}

}  // namespace

TBitmap ReadHeif(TFileBytes file, TPictureMetadata& metadata) { return THeifReader(TMessage::HeifNotValid).Read(file, metadata); }

TBitmap ReadAvif(TFileBytes file, TPictureMetadata& metadata) { return THeifReader(TMessage::AvifNotValid).Read(file, metadata); }

}  // namespace imgrectify
