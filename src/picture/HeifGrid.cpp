// A reader of the few ISO base media boxes that say what a HEIF grid is: the primary item (pitm),
// item types (iinf), the grid's tiles (iref dimg), where the grid's description lies (iloc, idat)
// and each tile's size (iprp: ipco, ipma, ispe). Every read is bounded; anything unexpected ends
// the reading with no grid, and libheif reports the file's faults.
#include "picture/HeifGrid.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ork/Error.h"

namespace imgrectify {
namespace {

struct TUnreadable {};

// Big-endian reading of one box's bytes.
class TBoxReader {
public:
    explicit TBoxReader(TFileBytes bytes) : bytes_(bytes) {}

    bool AtEnd() const { return position_ == bytes_.size(); }
    uint64_t Unsigned(int size) {
        const uint8_t* p = Take(static_cast<size_t>(size));
        uint64_t value = 0;
        for (int i = 0; i < size; ++i) value = value << 8 | p[i];
        return value;
    }
    uint32_t U8() { return static_cast<uint32_t>(Unsigned(1)); }
    uint32_t U16() { return static_cast<uint32_t>(Unsigned(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Unsigned(4)); }
    std::string_view Type() {
        const uint8_t* p = Take(4);
        return {reinterpret_cast<const char*>(p), 4};
    }
    TFileBytes Bytes(uint64_t count) {
        if (count > bytes_.size() - position_) throw TUnreadable{};
        const uint8_t* p = Take(static_cast<size_t>(count));
        return {p, static_cast<size_t>(count)};
    }
    TFileBytes Rest() { return Bytes(bytes_.size() - position_); }

private:
    const uint8_t* Take(size_t count) {
        if (count > bytes_.size() - position_) throw TUnreadable{};
        const uint8_t* p = bytes_.data() + position_;
        position_ += count;
        return p;
    }

    TFileBytes bytes_;
    size_t position_ = 0;
};

struct TBox {
    std::string_view type;
    TFileBytes body;
};

std::vector<TBox> Children(TFileBytes bytes) {
    std::vector<TBox> boxes;
    TBoxReader in(bytes);
    while (!in.AtEnd()) {
        uint64_t size = in.U32();
        const std::string_view type = in.Type();
        uint64_t header = 8;
        if (size == 1) {
            size = in.Unsigned(8);
            header = 16;
        }
        if (size == 0) {
            boxes.push_back({type, in.Rest()});
        } else {
            if (size < header) throw TUnreadable{};
            boxes.push_back({type, in.Bytes(size - header)});
        }
    }
    return boxes;
}

std::optional<TBox> Child(TFileBytes bytes, std::string_view type) {
    for (const TBox& box : Children(bytes)) {
        if (box.type == type) return box;
    }
    return std::nullopt;
}

// A full box: its version, and a reader placed after the version and flags.
struct TFullBox {
    uint32_t version;
    uint32_t flags;
    TBoxReader in;
};

TFullBox Full(const TBox& box) {
    TBoxReader in(box.body);
    const uint32_t word = in.U32();
    return {word >> 24, word & 0xFFFFFF, in};
}

struct TMeta {
    TFileBytes file;
    TFileBytes body;
    std::optional<TBox> Find(std::string_view type) const { return Child(body, type); }
};

uint32_t PrimaryItem(const TMeta& meta) {
    const auto pitm = meta.Find("pitm");
    if (!pitm) throw TUnreadable{};
    TFullBox box = Full(*pitm);
    return box.version == 0 ? box.in.U16() : box.in.U32();
}

std::string_view ItemType(const TMeta& meta, uint32_t item) {
    const auto iinf = meta.Find("iinf");
    if (!iinf) throw TUnreadable{};
    TFullBox box = Full(*iinf);
    if (box.version == 0) box.in.U16(); else box.in.U32();
    for (const TBox& infe : Children(box.in.Rest())) {
        if (infe.type != "infe") continue;
        TFullBox entry = Full(infe);
        if (entry.version < 2) continue;
        const uint32_t id = entry.version == 2 ? entry.in.U16() : entry.in.U32();
        entry.in.U16();  // protection index
        const std::string_view type = entry.in.Type();
        if (id == item) return type;
    }
    return {};
}

std::vector<uint32_t> Tiles(const TMeta& meta, uint32_t grid) {
    const auto iref = meta.Find("iref");
    if (!iref) return {};
    TFullBox box = Full(*iref);
    const int idSize = box.version == 0 ? 2 : 4;
    for (const TBox& reference : Children(box.in.Rest())) {
        if (reference.type != "dimg") continue;
        TBoxReader in(reference.body);
        if (in.Unsigned(idSize) != grid) continue;
        std::vector<uint32_t> tiles(in.U16());
        for (uint32_t& tile : tiles) tile = static_cast<uint32_t>(in.Unsigned(idSize));
        return tiles;
    }
    return {};
}

// The item's data, its extents joined.
std::vector<uint8_t> ItemData(const TMeta& meta, uint32_t item) {
    const auto iloc = meta.Find("iloc");
    if (!iloc) throw TUnreadable{};
    TFullBox box = Full(*iloc);
    TBoxReader& in = box.in;
    const uint32_t sizes = in.U16();
    const int offsetSize = static_cast<int>(sizes >> 12), lengthSize = static_cast<int>(sizes >> 8 & 15);
    const int baseSize = static_cast<int>(sizes >> 4 & 15);
    const int indexSize = box.version == 0 ? 0 : static_cast<int>(sizes & 15);
    const uint32_t count = box.version < 2 ? in.U16() : in.U32();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = box.version < 2 ? in.U16() : in.U32();
        const uint32_t method = box.version == 0 ? 0 : in.U16() & 15;
        in.U16();  // data reference index
        const uint64_t base = in.Unsigned(baseSize);
        const uint32_t extents = in.U16();
        std::vector<uint8_t> data;
        for (uint32_t e = 0; e < extents; ++e) {
            in.Unsigned(indexSize);
            const uint64_t offset = in.Unsigned(offsetSize);
            const uint64_t length = in.Unsigned(lengthSize);
            if (id != item) continue;
            TFileBytes source = meta.file;
            if (method == 1) {
                const auto idat = meta.Find("idat");
                if (!idat) throw TUnreadable{};
                source = idat->body;
            } else if (method != 0) {
                throw TUnreadable{};
            }
            // The description is a few bytes; a grid that says more is not read here.
            if (base + offset < base || base + offset > source.size() || length > 64 ||
                length > source.size() - (base + offset)) {
                throw TUnreadable{};
            }
            const TFileBytes extent = source.subspan(static_cast<size_t>(base + offset), static_cast<size_t>(length));
            data.insert(data.end(), extent.begin(), extent.end());
        }
        if (id == item) return data;
    }
    throw TUnreadable{};
}

// The sizes (ispe) of the items, by item.
std::map<uint32_t, std::pair<uint32_t, uint32_t>> ItemSizes(const TMeta& meta) {
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> sizes;
    const auto iprp = meta.Find("iprp");
    if (!iprp) return sizes;
    const auto ipco = Child(iprp->body, "ipco");
    if (!ipco) return sizes;
    const std::vector<TBox> properties = Children(ipco->body);
    for (const TBox& ipma : Children(iprp->body)) {
        if (ipma.type != "ipma") continue;
        TFullBox box = Full(ipma);
        const uint32_t entries = box.in.U32();
        for (uint32_t i = 0; i < entries; ++i) {
            const uint32_t item = box.version < 1 ? box.in.U16() : box.in.U32();
            const uint32_t associations = box.in.U8();
            for (uint32_t a = 0; a < associations; ++a) {
                const uint32_t index = (box.flags & 1) != 0 ? box.in.U16() & 0x7FFF : box.in.U8() & 0x7F;
                if (index == 0 || index > properties.size() || properties[index - 1].type != "ispe") continue;
                TFullBox ispe = Full(properties[index - 1]);
                const uint32_t width = ispe.in.U32();
                sizes[item] = {width, ispe.in.U32()};
            }
        }
    }
    return sizes;
}

std::optional<THeifGrid> ReadGrid(TFileBytes file) {
    const auto metaBox = Child(file, "meta");
    if (!metaBox) return std::nullopt;
    const TMeta meta{file, Full(*metaBox).in.Rest()};
    const uint32_t primary = PrimaryItem(meta);
    if (ItemType(meta, primary) != "grid") return std::nullopt;

    const std::vector<uint8_t> description = ItemData(meta, primary);
    TBoxReader in(description);
    in.U8();  // version
    const uint32_t flags = in.U8();
    THeifGrid grid;
    grid.rows = static_cast<int>(in.U8()) + 1;
    grid.columns = static_cast<int>(in.U8()) + 1;
    const int fieldSize = (flags & 1) != 0 ? 4 : 2;
    grid.width = static_cast<uint32_t>(in.Unsigned(fieldSize));
    grid.height = static_cast<uint32_t>(in.Unsigned(fieldSize));

    const std::vector<uint32_t> tiles = Tiles(meta, primary);
    const auto sizes = ItemSizes(meta);
    if (tiles.empty()) return grid;
    uint32_t tileWidth = UINT32_MAX, tileHeight = UINT32_MAX;
    for (const uint32_t tile : tiles) {
        const auto size = sizes.find(tile);
        if (size == sizes.end()) return grid;
        tileWidth = std::min(tileWidth, size->second.first);
        tileHeight = std::min(tileHeight, size->second.second);
    }
    grid.tileWidth = tileWidth;
    grid.tileHeight = tileHeight;
    return grid;
}

}  // namespace

std::optional<THeifGrid> PrimaryHeifGrid(TFileBytes file) {
    try {
        return ReadGrid(file);
    } catch (const TUnreadable&) {
        return std::nullopt;
    }
}

void CheckHeifGrid(TFileBytes file) {
    const auto grid = PrimaryHeifGrid(file);
    if (!grid) return;
    const int64_t tiles = int64_t{grid->rows} * grid->columns;
    if (tiles > kMaxHeifTiles) {
        throw Error(TMessage::HeifTooManyTiles, {std::to_string(tiles), std::to_string(kMaxHeifTiles)});
    }
    if (!grid->tileWidth || !grid->tileHeight) return;
    const uint64_t coveredWidth = uint64_t{*grid->tileWidth} * static_cast<uint64_t>(grid->columns);
    const uint64_t coveredHeight = uint64_t{*grid->tileHeight} * static_cast<uint64_t>(grid->rows);
    if (coveredWidth < grid->width || coveredHeight < grid->height) {
        throw Error(TMessage::HeifGridNotCovered,
                    {std::to_string(grid->width), std::to_string(grid->height), std::to_string(grid->columns),
                     std::to_string(grid->rows), std::to_string(*grid->tileWidth),
                     std::to_string(*grid->tileHeight)});
    }
}

}  // namespace imgrectify
