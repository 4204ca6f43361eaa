// WebP reading and writing, on files made by libwebp's own encoders and read back by its decoder.
#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "ork/ByteOrder.h"
#include "ork/Error.h"
#include "picture/Codecs.h"
#include "picture/PictureMemory.h"

namespace imgrectify {
namespace {

constexpr int kWidth = 61;  // odd sizes: rows of pf24bit pictures are padded
constexpr int kHeight = 37;

// A smooth photo-like scene in RGBA: gradients, a disc and, with alpha, a fading edge.
std::vector<uint8_t> Scene(int width, int height, bool translucent) {
    // At 61 x 37 no colour wraps past 255: red reaches 40 + 3 * 60 = 220, green 30 + 5 * 36 = 210
    // and blue 2 * (60 + 36) = 192. Translucent alpha is 0 in column 0, 252 in column 21 and 255
    // from column 22 on.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            const bool disc = std::hypot(x - width / 2.0, y - height / 2.0) < height / 3.0;
            p[0] = static_cast<uint8_t>(disc ? 220 : 40 + 3 * x);
            p[1] = static_cast<uint8_t>(disc ? 60 : 30 + 5 * y);
            p[2] = static_cast<uint8_t>(2 * (x + y));
            p[3] = static_cast<uint8_t>(translucent ? std::min(255, 12 * x) : 255);
        }
    }
    return rgba;
}

// Deleter for buffers that libwebp allocated; they must go back through WebPFree, not delete.
struct TWebpFree {
    void operator()(uint8_t* p) const { WebPFree(p); }
};

// Takes ownership of the encoder's buffer before looking at the size, so the buffer is released on
// the throwing path too. libwebp reports failure as size 0; a null pointer is then fine, since
// unique_ptr doesn't call its deleter for null.
std::vector<uint8_t> Encoded(size_t size, uint8_t* bytes) {
    const std::unique_ptr<uint8_t, TWebpFree> owned(bytes);
    if (size == 0) throw std::runtime_error("libwebp refused to encode");
    return std::vector<uint8_t>(bytes, bytes + size);
}

std::vector<uint8_t> LosslessWebp(const std::vector<uint8_t>& rgba, int width, int height) {
    uint8_t* out = nullptr;
    // The stride is in bytes, four for each RGBA pixel. This simple call may change the colours
    // under fully transparent pixels, so a translucent scene can only be compared after
    // multiplying by alpha, as Psnr does.
    const size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
    return Encoded(size, out);
}

std::vector<uint8_t> LossyWebp(const std::vector<uint8_t>& rgba, int width, int height, float quality) {
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeRGBA(rgba.data(), width, height, width * 4, quality, &out);
    return Encoded(size, out);
}

// Peak signal-to-noise ratio of the picture's colours against RGBA samples drawn over black.
double Psnr(const TBitmap& picture, const std::vector<uint8_t>& rgba) {
    // The samples are indexed with the picture's own width, so rgba must have the same dimensions;
    // callers assert the size first.
    double squares = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * picture.Width() + x) * 4];
            const TRGBQuad c = picture.Pixel(x, y);
            const int held[3] = {c.rgbRed, c.rgbGreen, c.rgbBlue};
            for (int i = 0; i < 3; ++i) {
                // Drawing over black scales a colour by its alpha: 200 at alpha 128 is expected as
                // about 100.4. With alpha 255 the sample stays as it is.
                const double expected = p[i] * p[3] / 255.0;
                squares += (held[i] - expected) * (held[i] - expected);
            }
        }
    }
    const double mse = squares / (3.0 * picture.Width() * picture.Height());
    // Identical pictures would divide by zero, so they score a fixed 99. A mean squared error of
    // 65.025 gives 10 * log10(1000) = 30 dB, so the tests' limit of 30 allows a typical error of
    // about 8 levels.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(ReadWebp, LosslessFileGivesItsExactColours) {
    const std::vector<uint8_t> rgba = Scene(kWidth, kHeight, false);
    const TBitmap picture = ReadWebp(LosslessWebp(rgba, kWidth, kHeight));
    ASSERT_EQ(picture.Width(), kWidth);
    ASSERT_EQ(picture.Height(), kHeight);
    EXPECT_EQ(picture.PixelFormat(), TPixelFormat::pf24bit);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            // Scene stores red first and TRGBQuad lists blue first, hence the reversed indices.
            // The fourth value is expected to be 0 because a pf24bit picture has no alpha.
            ASSERT_EQ(picture.Pixel(x, y), (TRGBQuad{p[2], p[1], p[0], 0})) << x << "," << y;
        }
    }
}

TEST(ReadWebp, LossyFileIsCloseToItsSource) {
    const std::vector<uint8_t> rgba = Scene(kWidth, kHeight, false);
    const TBitmap picture = ReadWebp(LossyWebp(rgba, kWidth, kHeight, 90));
    ASSERT_EQ(picture.Width(), kWidth);
    ASSERT_EQ(picture.Height(), kHeight);
    EXPECT_EQ(picture.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_GT(Psnr(picture, rgba), 30.0);
}

// Alpha gives pf32bit with colours multiplied by alpha, as a PNG with alpha does.
TEST(ReadWebp, AlphaGivesThirtyTwoBitsDrawnOverBlack) {
    const std::vector<uint8_t> rgba = Scene(kWidth, kHeight, true);
    const TBitmap picture = ReadWebp(LosslessWebp(rgba, kWidth, kHeight));
    ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_TRUE(picture.AlphaInUse());
    // Rounding the multiplied colours may cost up to one level per channel, a mean squared error
    // of at most 1 or about 48 dB, which still passes. Colours left unmultiplied would fall far
    // below 45.
    EXPECT_GT(Psnr(picture, rgba), 45.0);
    // Column 0 has alpha 12 * 0 = 0; the last column has 12 * 60 = 720, clipped to 255.
    EXPECT_EQ(picture.Pixel(0, 5).rgbReserved, 0);
    EXPECT_EQ(picture.Pixel(kWidth - 1, 5).rgbReserved, 255);
}

// An animation of two frames of different colours: the first is the picture.
TEST(ReadWebp, AnimationGivesItsFirstFrame) {
    WebPAnimEncoderOptions options;
    ASSERT_TRUE(WebPAnimEncoderOptionsInit(&options));
    options.allow_mixed = 0;
    options.minimize_size = 0;
    options.kmin = 1;  // every frame a key frame
    options.kmax = 1;
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(40, 30, &options);
    ASSERT_NE(encoder, nullptr);
    WebPConfig config;
    ASSERT_TRUE(WebPConfigInit(&config));
    config.lossless = 1;
    const uint32_t frameColours[2] = {0xFF2040C0u, 0xFF10E010u};  // ARGB
    for (int i = 0; i < 2; ++i) {
        WebPPicture frame;
        ASSERT_TRUE(WebPPictureInit(&frame));
        frame.use_argb = 1;
        frame.width = 40;
        frame.height = 30;
        ASSERT_TRUE(WebPPictureAlloc(&frame));
        // Rows are argb_stride pixels apart, which may be more than the width, so the index uses
        // the stride.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) frame.argb[y * frame.argb_stride + x] = frameColours[i];
        // The third argument is the frame's start time in milliseconds: 0, then 100.
        ASSERT_TRUE(WebPAnimEncoderAdd(encoder, &frame, i * 100, &config));
        WebPPictureFree(&frame);
    }
    // A null frame tells the encoder that no more follow; its time of 200 ends the second frame,
    // which so lasts 100 ms. It has to come before assembling.
    ASSERT_TRUE(WebPAnimEncoderAdd(encoder, nullptr, 200, nullptr));
    WebPData animation;
    WebPDataInit(&animation);
    ASSERT_TRUE(WebPAnimEncoderAssemble(encoder, &animation));
    WebPAnimEncoderDelete(encoder);
    // Copied out because WebPDataClear frees the assembled bytes.
    const std::vector<uint8_t> file(animation.bytes, animation.bytes + animation.size);
    WebPDataClear(&animation);

    const TBitmap picture = ReadWebp(file);
    ASSERT_EQ(picture.Width(), 40);
    ASSERT_EQ(picture.Height(), 30);
    const TRGBQuad c = picture.Pixel(20, 15);
    // The frames are lossless, so the colour must match 0xFF2040C0 exactly. Reading the second
    // frame would give 0x10, 0xE0, 0x10.
    EXPECT_EQ(c.rgbRed, 0x20);
    EXPECT_EQ(c.rgbGreen, 0x40);
    EXPECT_EQ(c.rgbBlue, 0xC0);
}

// Catches only Error, so another kind of exception fails the calling test. The text for a
// successful read doesn't start with the prefix the tests look for, so wrongly accepting a file
// fails as well.
std::string ErrorOfReading(const std::vector<uint8_t>& file) {
    try {
        ReadWebp(file);
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

TEST(ReadWebp, DamagedFilesGiveTheirMessages) {
    const std::vector<uint8_t> good = LossyWebp(Scene(kWidth, kHeight, false), kWidth, kHeight, 80);
    // The RIFF header still declares the full length, so the data ends before its declared end.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> oversized = good;
    // Bytes 0 to 11 are the RIFF header and 12 to 15 the chunk's name; its little-endian size
    // starts at 16. Filling the low three bytes makes it at least 16777215.
    oversized[16] = 0xFF;  // the image chunk claims more bytes than the file has
    oversized[17] = 0xFF;
    oversized[18] = 0xFF;
    std::vector<uint8_t> noKeyFrame = good;
    // The chunk's data starts at byte 20. The bit is 0 in a key frame, so flipping it marks a
    // frame that depends on an earlier one, which a still picture cannot have.
    noKeyFrame[20] ^= 0x01;  // the VP8 frame tag's key-frame bit
    std::vector<uint8_t> notWebp = good;
    notWebp[8] = 'X';  // "WEBP" becomes "XEBP"
    struct Case { const char* name; std::vector<uint8_t> file; };
    const Case cases[] = {{"empty", {}}, {"cut", cut}, {"oversized", oversized},
                           {"no key frame", noKeyFrame}, {"not WebP", notWebp}};
    for (const Case& c : cases) {
        const std::string message = ErrorOfReading(c.file);
        // rfind from position 0 can only match at the start, so this checks the prefix and leaves
        // the reason in brackets open.
        EXPECT_EQ(message.rfind("WebP image is not valid (", 0), 0u) << c.name << ": " << message;
    }
}

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int size) {
    // Lowest byte first: 16382 (0x3FFE) in 3 bytes becomes FE 3F 00.
    for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> Chunk(const char* fourcc, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> chunk(fourcc, fourcc + 4);
    PutLittleEndian(chunk, static_cast<uint32_t>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    // RIFF chunks start at even offsets. The padding byte isn't counted in the size field: a body
    // of 5 bytes records 5 but takes 4 + 4 + 5 + 1 = 14 bytes.
    if (body.size() % 2 != 0) chunk.push_back(0);
    return chunk;
}

std::vector<uint8_t> RiffWebp(const std::vector<uint8_t>& chunks) {
    std::vector<uint8_t> file{'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8-byte header but counts the four letters WEBP, hence the +
    // 4.
    PutLittleEndian(file, static_cast<uint32_t>(chunks.size() + 4), 4);
    file.insert(file.end(), {'W', 'E', 'B', 'P'});
    file.insert(file.end(), chunks.begin(), chunks.end());
    return file;
}

// What reading the file cost the memory budget up to its end, and its message.
std::pair<uint64_t, std::string> AdmittedReading(const std::vector<uint8_t>& file) {
    // A budget of 2^40 bytes is far more than the largest WebP picture needs, so running out of it
    // cannot be the reason for a refusal.
    TMemoryBudget budget(uint64_t{1} << 40);
    TPictureMemoryScope scope(budget);
    std::string message = ErrorOfReading(file);
    return {budget.Used(), message};
}

// A few bytes claiming a picture of a gigabyte are refused before the picture is admitted (and
// made): a lossless stream whose header claims 16383 x 16383, and an animation of one 1 x 1
// frame on a 16383 x 16383 canvas.
TEST(ReadWebp, HugePictureFromFewBytesIsRefusedBeforeItIsMade) {
    std::vector<uint8_t> damaged = LosslessWebp(Scene(kWidth, kHeight, false), kWidth, kHeight);
    ASSERT_EQ(damaged[20], 0x2F);  // the lossless signature, then 14 bits each of width and height - 1
    const uint32_t header = LoadU32(&damaged[21]);
    // The mask clears the low 28 bits, both size fields, and keeps the top 4 with the alpha flag
    // and version. Each field holds the side minus 1, so 16382 means 16383.
    const uint32_t huge = (header & ~((1u << 28) - 1)) | 16382u | 16382u << 14;
    for (int i = 0; i < 4; ++i) damaged[21 + static_cast<size_t>(i)] = static_cast<uint8_t>(huge >> (8 * i));

    std::vector<uint8_t> pixel = LosslessWebp({10, 20, 30, 255}, 1, 1);
    // Drops the 12-byte RIFF header, because an animation frame holds the image chunk alone.
    const std::vector<uint8_t> frameData(pixel.begin() + 12, pixel.end());
    std::vector<uint8_t> canvas{0x02, 0, 0, 0};  // animation
    // Canvas sides are stored minus 1 in 3 bytes each, which makes the VP8X body 10 bytes long.
    PutLittleEndian(canvas, 16382, 3);
    PutLittleEndian(canvas, 16382, 3);
    std::vector<uint8_t> frame(6, 0);  // at 0, 0
    PutLittleEndian(frame, 0, 3);      // 1 x 1
    PutLittleEndian(frame, 0, 3);
    // Duration in milliseconds, then a flags byte: 16 bytes of frame header in all before the
    // image chunk.
    PutLittleEndian(frame, 100, 3);
    frame.push_back(0);
    frame.insert(frame.end(), frameData.begin(), frameData.end());
    const std::vector<uint8_t> animation =
        RiffWebp([&] {
            std::vector<uint8_t> chunks = Chunk("VP8X", canvas);
            // The order matters: VP8X comes first, and ANIM must precede the frames.
            for (const auto& c : {Chunk("ANIM", {0, 0, 0, 0, 0, 0}), Chunk("ANMF", frame)}) {
                chunks.insert(chunks.end(), c.begin(), c.end());
            }
            return chunks;
        }());
    ASSERT_LT(animation.size(), 120u);

    const auto [damagedAdmitted, damagedMessage] = AdmittedReading(damaged);
    EXPECT_EQ(damagedMessage.rfind("WebP image is not valid (", 0), 0u) << damagedMessage;
    // Nothing charged to the budget shows that the refusal came before the picture's memory was
    // asked for, which the message alone would not prove.
    EXPECT_EQ(damagedAdmitted, 0u);
    const auto [animationAdmitted, animationMessage] = AdmittedReading(animation);
    EXPECT_EQ(animationMessage, "WebP image is not valid (a 16383 x 16383 picture is more than its " +
                                    std::to_string(animation.size()) + " bytes can hold)");
    EXPECT_EQ(animationAdmitted, 0u);
}

// A sound file whose picture is beyond that bound (a plain 4400 x 4000 picture in a few
// kilobytes) still reads.
TEST(ReadWebp, HugePictureWhoseDataDecodesReads) {
    const int width = 4400, height = 4000;
    std::vector<uint8_t> rgba(size_t{4} * width * height, 200);
    // Opaque alpha makes the whole picture one solid colour, which is what lets it shrink to so
    // few bytes.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    WebPConfig config;
    ASSERT_TRUE(WebPConfigInit(&config));
    config.lossless = 1;
    config.method = 0;
    config.quality = 0;
    WebPPicture picture;
    ASSERT_TRUE(WebPPictureInit(&picture));
    picture.width = width;
    picture.height = height;
    picture.use_argb = 1;
    ASSERT_TRUE(WebPPictureImportRGBA(&picture, rgba.data(), width * 4));
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    // The encoder passes its output to this callback, which appends it to the writer found through
    // custom_ptr; both must be set before WebPEncode.
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    ASSERT_TRUE(WebPEncode(&config, &picture));
    WebPPictureFree(&picture);
    const std::vector<uint8_t> file(writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear(&writer);
    // At four bytes a pixel the picture takes 4400 * 4000 * 4 = 70400000 bytes, while a file under
    // 3000 bytes allows less than 67108864 + 3072000 = 70180864. A larger file could fall within
    // the bound and no longer test this case.
    ASSERT_LT(file.size(), 3000u);  // beyond 64 MiB + 1024 bytes for each of its bytes

    const TBitmap read = ReadWebp(file);
    EXPECT_EQ(read.Width(), width);
    EXPECT_EQ(read.Pixel(width - 1, height - 1).rgbGreen, 200);
}

TEST(WriteWebp, LossyFileReadsBackCloseToThePicture) {
    TBitmap picture(kWidth, kHeight, TPixelFormat::pf24bit);
    const std::vector<uint8_t> rgba = Scene(kWidth, kHeight, false);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            // pf24bit pixels are three bytes, blue first. Asking ScanLine for each row keeps the
            // row padding out of the arithmetic.
            uint8_t* q = picture.ScanLine(y) + 3 * x;
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    }
    const std::vector<uint8_t> file = WriteWebp(picture);
    WebPBitstreamFeatures features;
    ASSERT_EQ(WebPGetFeatures(file.data(), file.size(), &features), VP8_STATUS_OK);
    EXPECT_EQ(features.format, 1);  // lossy
    EXPECT_FALSE(features.has_alpha);
    int width = 0;
    int height = 0;
    // Decoded by libwebp rather than ReadWebp, so an error shared by the reader and writer cannot
    // hide.
    uint8_t* decoded = WebPDecodeRGBA(file.data(), file.size(), &width, &height);
    ASSERT_NE(decoded, nullptr);
    const std::vector<uint8_t> back(decoded, decoded + static_cast<size_t>(width) * height * 4);
    WebPFree(decoded);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    // The decoded samples are the reference here; their alpha is 255 as the file has none, so Psnr
    // compares plain colours.
    EXPECT_GT(Psnr(picture, back), 30.0);
    // An empty picture gives an empty file, not an error.
    EXPECT_TRUE(WriteWebp(TBitmap()).empty());
}

TEST(WriteWebp, SideBeyondTheFormatsLimitIsRefused) {
    // One pixel past the limit, and one row high to keep the picture small.
    const TBitmap wide(16384, 1, TPixelFormat::pf24bit);
    try {
        WriteWebp(wide);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "WebP image could not be written (a side is longer than 16383 pixels)");
    }
}

}  // namespace
}  // namespace imgrectify
