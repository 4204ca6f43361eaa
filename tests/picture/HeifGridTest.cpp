// HEIF grids: a sound grid of tiles reads whole; a grid its tiles do not cover, or of more tiles
// than any camera writes, is refused before anything is decoded. The grids are built here from
// one 64 x 64 tile made by libheif's HEVC encoder, every grid cell showing the same tile.
#include <libheif/heif.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ork/Error.h"
#include "picture/Codecs.h"
#include "picture/HeifGrid.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {
namespace {

using TBytes = std::vector<uint8_t>;

constexpr int kTile = 64;

heif_error AppendTo(heif_context*, const void* data, size_t size, void* userdata) {
    const auto* p = static_cast<const uint8_t*>(data);
    static_cast<TBytes*>(userdata)->insert(static_cast<TBytes*>(userdata)->end(), p, p + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// One grey 64 x 64 picture as a plain HEIF file (no grid wrapper, no metadata).
TBytes TileFile() {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    TBytes file;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok) {
        heif_image* image = nullptr;
        heif_image_create(kTile, kTile, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
        heif_image_add_plane(image, heif_channel_interleaved, kTile, kTile, 8);
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < kTile; ++y) std::fill_n(plane + y * stride, 3 * kTile, uint8_t{128});
        heif_encoding_options* options = heif_encoding_options_alloc();
        options->macOS_compatibility_workaround = 0;
        if (heif_context_encode_image(context, image, encoder, options, nullptr).code == heif_error_Ok) {
            heif_writer writer{1, AppendTo};
            heif_context_write(context, &writer, &file);
        }
        heif_encoding_options_free(options);
        heif_image_release(image);
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    return file;
}

// The body of the first box of the given type in bytes (searched for, as in a file just made).
TBytes BoxBody(const TBytes& bytes, std::string_view type, bool withHeader = false) {
    const auto at = std::search(bytes.begin(), bytes.end(), type.begin(), type.end());
    if (at - bytes.begin() < 4) return {};
    const auto start = at - 4;
    const size_t size = size_t{start[0]} << 24 | size_t{start[1]} << 16 | size_t{start[2]} << 8 | start[3];
    if (size < 8 || size > static_cast<size_t>(bytes.end() - start)) return {};
    return TBytes(withHeader ? start : start + 8, start + static_cast<long>(size));
}

void Put(TBytes& out, uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutType(TBytes& out, std::string_view type) { out.insert(out.end(), type.begin(), type.end()); }

TBytes Box(std::string_view type, const TBytes& body) {
    TBytes box;
    Put(box, 8 + body.size(), 4);
    PutType(box, type);
    box.insert(box.end(), body.begin(), body.end());
    return box;
}

// A full box of version 0 or 1 and flags.
TBytes FullBox(std::string_view type, int version, int flags, const TBytes& body) {
    TBytes full;
    Put(full, static_cast<uint64_t>(version) << 24 | static_cast<uint64_t>(flags), 4);
    full.insert(full.end(), body.begin(), body.end());
    return Box(type, full);
}

TBytes Joined(std::initializer_list<TBytes> parts) {
    TBytes all;
    for (const TBytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A HEIF file whose primary image (item 1) is a rows x columns grid claiming width x height,
// every cell the tile of tileFile (items 2 ...).
TBytes GridFile(const TBytes& tileFile, int rows, int columns, uint32_t width, uint32_t height) {
    const TBytes hvcC = BoxBody(tileFile, "hvcC", true);
    const TBytes coded = BoxBody(tileFile, "mdat");
    const int tiles = rows * columns;

    TBytes description{0, 1, static_cast<uint8_t>(rows - 1), static_cast<uint8_t>(columns - 1)};
    Put(description, width, 4);
    Put(description, height, 4);

    TBytes infe = FullBox("infe", 2, 0, Joined({{0, 1, 0, 0}, {'g', 'r', 'i', 'd', 0}}));
    TBytes dimg{0, 1};
    Put(dimg, static_cast<uint64_t>(tiles), 2);
    TBytes ipma;
    Put(ipma, static_cast<uint64_t>(tiles) + 1, 4);
    Put(ipma, 1, 2);
    ipma.insert(ipma.end(), {1, 3});  // the grid: its own size
    for (int t = 0; t < tiles; ++t) {
        const auto id = static_cast<uint64_t>(t + 2);
        TBytes entry;
        Put(entry, id, 2);
        Put(entry, 0, 2);
        PutType(entry, "hvc1");
        entry.push_back(0);
        infe = Joined({infe, FullBox("infe", 2, 1, entry)});
        Put(dimg, id, 2);
        Put(ipma, id, 2);
        ipma.insert(ipma.end(), {2, 0x81, 2});  // the tile: its decoder set-up (essential), its size
    }
    TBytes tileSize, gridSize;
    Put(tileSize, kTile, 4);
    Put(tileSize, kTile, 4);
    Put(gridSize, width, 4);
    Put(gridSize, height, 4);

    const auto meta = [&](uint64_t codedOffset) {
        TBytes iloc{0x44, 0x00};
        Put(iloc, static_cast<uint64_t>(tiles) + 1, 2);
        iloc.insert(iloc.end(), {0, 1, 0, 1, 0, 0, 0, 1});  // the grid: from idat
        Put(iloc, 0, 4);
        Put(iloc, description.size(), 4);
        for (int t = 0; t < tiles; ++t) {
            Put(iloc, static_cast<uint64_t>(t + 2), 2);
            iloc.insert(iloc.end(), {0, 0, 0, 0, 0, 1});  // from the file
            Put(iloc, codedOffset, 4);
            Put(iloc, coded.size(), 4);
        }
        TBytes count;
        Put(count, static_cast<uint64_t>(tiles) + 1, 2);
        return FullBox(
            "meta", 0, 0,
            Joined({FullBox("hdlr", 0, 0, Joined({{0, 0, 0, 0, 'p', 'i', 'c', 't'}, TBytes(13, 0)})),
                    FullBox("pitm", 0, 0, {0, 1}), FullBox("iinf", 0, 0, Joined({count, infe})),
                    FullBox("iref", 0, 0, Box("dimg", dimg)),
                    Box("iprp", Joined({Box("ipco", Joined({hvcC, FullBox("ispe", 0, 0, tileSize),
                                                            FullBox("ispe", 0, 0, gridSize)})),
                                        FullBox("ipma", 0, 0, ipma)})),
                    Box("idat", description), FullBox("iloc", 1, 0, iloc)}));
    };
    const TBytes ftyp = Box("ftyp", Joined({{'h', 'e', 'i', 'c', 0, 0, 0, 0}, {'m', 'i', 'f', '1', 'h', 'e', 'i', 'c'}}));
    const uint64_t codedOffset = ftyp.size() + meta(0).size() + 8;
    return Joined({ftyp, meta(codedOffset), Box("mdat", coded)});
}

class HeifGrid : public ::testing::Test {
protected:
    void SetUp() override {
        if (tile_.empty()) GTEST_SKIP() << "this libheif cannot encode HEVC";
    }
    static const TBytes tile_;
};
const TBytes HeifGrid::tile_ = TileFile();

TEST_F(HeifGrid, SoundGridReadsWhole) {
    const TBytes file = GridFile(tile_, 2, 3, 3 * kTile - 5, 2 * kTile - 7);
    const auto grid = PrimaryHeifGrid(file);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->rows, 2);
    EXPECT_EQ(grid->columns, 3);
    EXPECT_EQ(grid->tileWidth, uint32_t{kTile});
    TPictureMetadata metadata;
    const TBitmap picture = ReadHeif(file, metadata);
    EXPECT_EQ(picture.Width(), 3 * kTile - 5);
    EXPECT_EQ(picture.Height(), 2 * kTile - 7);
    const TRGBQuad corner = picture.Pixel(picture.Width() - 1, picture.Height() - 1);
    EXPECT_NEAR(corner.rgbGreen, 128, 6);
}

TEST_F(HeifGrid, GridItsTilesDoNotCoverIsRefused) {
    for (const auto& [rows, columns, width, height] :
         {std::tuple{2, 2, 16384u, 16384u}, {2, 2, 2u * kTile + 1, 2u * kTile}, {1, 4, 4u * kTile, kTile + 1u}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const TBytes file = GridFile(tile_, rows, columns, width, height);
        TPictureMetadata metadata;
        try {
            ReadHeif(file, metadata);
            ADD_FAILURE() << "read";
        } catch (const Error& e) {
            EXPECT_EQ(e.Message(), TMessage::HeifGridNotCovered) << e.what();
        }
    }
}

TEST_F(HeifGrid, MoreTilesThanCamerasWriteAreRefused) {
    const TBytes most = GridFile(tile_, 32, 32, 32 * kTile, 32 * kTile);
    EXPECT_NO_THROW(CheckHeifGrid(most));
    const TBytes many = GridFile(tile_, 33, 32, 32 * kTile, 33 * kTile);
    TPictureMetadata metadata;
    try {
        ReadHeif(many, metadata);
        ADD_FAILURE() << "read";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), TMessage::HeifTooManyTiles);
        EXPECT_STREQ(e.what(), "HEIF image has too many tiles (1056; at most 1024 are read)");
    }
}

}  // namespace
}  // namespace imgrectify
