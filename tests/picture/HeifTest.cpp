// HEIF (HEIC) and AVIF reading, on files made by libheif's own encoders (x265, aom).
#include <libheif/heif.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ork/Error.h"
#include "picture/Codecs.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

TRGBQuad SceneColour(int x, int y) {
    const bool disc = std::hypot(x - 40.0, y - 20.0) < 12.0;
    return {static_cast<uint8_t>(disc ? 40 : 30 + 2 * y), static_cast<uint8_t>(disc ? 200 : 100),
            static_cast<uint8_t>(disc ? 220 : 3 * x), 0};
}

struct THeifWriteBuffer {
    std::vector<uint8_t> bytes;
};

heif_error AppendTo(heif_context*, const void* data, size_t size, void* userdata) {
    auto* out = static_cast<THeifWriteBuffer*>(userdata);
    const auto* p = static_cast<const uint8_t*>(data);
    out->bytes.insert(out->bytes.end(), p, p + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

struct TMade {
    std::vector<uint8_t> file;
    std::string failure;  // why the encoder could not make it, when file is empty
};

// The scene encoded with libheif's encoder for compression, at quality 90, with an EXIF item
// stating orientation 6 (which libheif's reader must not apply: only irot and imir turn).
TMade MakeHeif(heif_compression_format compression) {
    TMade made;
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_error error = heif_context_get_encoder_for_format(context, compression, &encoder);
    if (error.code != heif_error_Ok) {
        heif_context_free(context);
        made.failure = error.message;
        return made;
    }
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image* image = nullptr;
    heif_image_create(kWidth, kHeight, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, kWidth, kHeight, 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const TRGBQuad c = SceneColour(x, y);
            uint8_t* p = plane + y * stride + 3 * x;
            p[0] = c.rgbRed;
            p[1] = c.rgbGreen;
            p[2] = c.rgbBlue;
        }
    }
    heif_image_handle* handle = nullptr;
    error = heif_context_encode_image(context, image, encoder, nullptr, &handle);
    if (error.code == heif_error_Ok) {
        // A big-endian TIFF stream with one IFD0 entry: Orientation (0x0112) SHORT 6.
        const uint8_t exif[] = {0, 0, 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3,
                                0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
        heif_context_add_exif_metadata(context, handle, exif + 4, sizeof exif - 4);
        THeifWriteBuffer out;
        heif_writer writer{1, AppendTo};
        error = heif_context_write(context, &writer, &out);
        if (error.code == heif_error_Ok) made.file = out.bytes;
        heif_image_handle_release(handle);
    }
    if (made.file.empty()) made.failure = error.message;
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return made;
}

double Psnr(const TBitmap& picture) {
    double squares = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const TRGBQuad c = picture.Pixel(x, y);
            const TRGBQuad e = SceneColour(x, y);
            for (const auto& [a, b] : {std::pair{c.rgbRed, e.rgbRed}, {c.rgbGreen, e.rgbGreen}, {c.rgbBlue, e.rgbBlue}}) {
                squares += (a - b) * (a - b);
            }
        }
    }
    const double mse = squares / (3.0 * picture.Width() * picture.Height());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct TFormatCase {
    const char* name;
    heif_compression_format compression;
    TBitmap (*read)(TFileBytes, TPictureMetadata&);
};

const TFormatCase kFormats[] = {
    {"HEIF", heif_compression_HEVC, ReadHeif},
    {"AVIF", heif_compression_AV1, ReadAvif},
};

// The EXIF orientation restates what the file's own transformations do: it is kept as camera
// data but not applied a second time.
TEST(ReadHeif, PrimaryImageHasItsSizeAndColoursAndKeepsItsExif) {
    for (const TFormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        const TMade made = MakeHeif(c.compression);
        if (made.file.empty()) {
            // This machine's libheif may lack the encoder plugin (Debian's AVIF encoder fails
            // on small pictures); reading is then tested on the formats it can make.
            std::printf("%s not made: %s\n", c.name, made.failure.c_str());
            continue;
        }
        TPictureMetadata metadata;
        const TBitmap picture = c.read(made.file, metadata);
        ASSERT_EQ(picture.Width(), kWidth);
        ASSERT_EQ(picture.Height(), kHeight);
        EXPECT_EQ(picture.PixelFormat(), TPixelFormat::pf24bit);
        EXPECT_GT(Psnr(picture), 30.0);
        ASSERT_TRUE(metadata.exif);
        EXPECT_EQ(metadata.exif->at(1), 'M');
        EXPECT_EQ(metadata.orientation, 1);
    }
}

TEST(ReadHeif, DamagedFilesGiveTheirMessagesNamingTheFormat) {
    const TMade made = MakeHeif(heif_compression_HEVC);
    ASSERT_FALSE(made.file.empty()) << made.failure;
    std::vector<uint8_t> cut(made.file.begin(), made.file.begin() + static_cast<long>(made.file.size() / 2));
    std::vector<uint8_t> scrambled = made.file;
    for (size_t i = 12; i < scrambled.size(); i += 5) scrambled[i] ^= 0xA5;
    for (const TFormatCase& c : kFormats) {
        for (const std::vector<uint8_t>* file : {&cut, &scrambled}) {
            TPictureMetadata metadata;
            try {
                c.read(*file, metadata);
                ADD_FAILURE() << c.name << ": no error";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()).rfind(std::string(c.name) + " image is not valid (", 0), 0u)
                    << e.what();
            }
        }
    }
}

}  // namespace
}  // namespace imgrectify
