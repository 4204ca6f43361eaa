// HEIF (HEIC) and AVIF decoding through libheif and its decoder plugins: the primary image with
// the transformations the file states (rotation, mirroring, cropping) applied as libheif applies
// them, so the EXIF orientation, which only restates them, is not applied again. Pictures
// without alpha become pf24bit; with alpha pf32bit with colours multiplied by alpha, as drawn over
// black. The ICC profile and the EXIF block come with the picture.
#include <libheif/heif.h>

#include <memory>
#include <string>
#include <vector>

#include "ork/ByteOrder.h"
#include "ork/Error.h"
#include "picture/Codecs.h"
#include "picture/HeifGrid.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {
namespace {

struct THeifRelease {
    void operator()(heif_context* context) const { heif_context_free(context); }
    void operator()(const heif_image_handle* handle) const { heif_image_handle_release(handle); }
    void operator()(const heif_image* image) const { heif_image_release(image); }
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

void TakeProfile(const heif_image_handle* handle, TPictureMetadata& metadata) {
    const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size > kMaxMetadataBlock) metadata.DropLargeProfile(size);
    if (size == 0 || size > kMaxMetadataBlock) return;
    std::vector<uint8_t> profile(size);
    if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code == heif_error_Ok) {
        metadata.SetIccProfile(profile);
    }
}

// A HEIF EXIF item starts with the 4-byte offset of the TIFF header behind it.
void TakeExif(const heif_image_handle* handle, TPictureMetadata& metadata) {
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1) return;
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size < 4 || size > kMaxMetadataBlock + 4) return;
    std::vector<uint8_t> item(size);
    if (heif_image_handle_get_metadata(handle, id, item.data()).code != heif_error_Ok) return;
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
    const std::unique_ptr<heif_context, THeifRelease> context(heif_context_alloc());
    if (!context) throw std::bad_alloc();
    Check(heif_context_read_from_memory_without_copy(context.get(), file.data(), file.size(), nullptr));
    heif_image_handle* rawHandle = nullptr;
    Check(heif_context_get_primary_image_handle(context.get(), &rawHandle));
    const std::unique_ptr<const heif_image_handle, THeifRelease> handle(rawHandle);
    CheckPictureSize(heif_image_handle_get_ispe_width(handle.get()),
                     heif_image_handle_get_ispe_height(handle.get()));
    CheckPictureSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));

    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    heif_image* rawImage = nullptr;
    Check(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr));
    const std::unique_ptr<const heif_image, THeifRelease> image(rawImage);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (plane == nullptr || width <= 0 || height <= 0 || stride < width * (alpha ? 4 : 3)) {
        Refuse("its image cannot be decoded");
    }
    CheckPictureSize(width, height);
    TBitmap picture(width, height, alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    CopyPixels(plane, stride, alpha, picture);
    picture.SetAlphaInUse(alpha);
    TakeProfile(handle.get(), metadata);
    TakeExif(handle.get(), metadata);
    return picture;
}

}  // namespace

TBitmap ReadHeif(TFileBytes file, TPictureMetadata& metadata) { return THeifReader(TMessage::HeifNotValid).Read(file, metadata); }

TBitmap ReadAvif(TFileBytes file, TPictureMetadata& metadata) { return THeifReader(TMessage::AvifNotValid).Read(file, metadata); }

}  // namespace imgrectify
