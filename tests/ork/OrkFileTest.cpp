/*
 * Builds small ELF and PE files in memory, writes them to a temporary directory and checks what
 * GetFileVersionString reads from them. The byte helpers feed Node, nested nodes make a version
 * block, and Elf or Pe wraps that block in a container. Offsets depend on each other throughout,
 * so a change in one layout step usually moves numbers elsewhere. The tests cover correct files,
 * files with one defect, missing paths and every truncation of a valid file. Where no complete
 * version is found, the answer is empty text and not an exception.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ork/orkFile.h"

namespace imgrectify {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as both file formats here expect; bits above the lowest 16 are dropped. Put32
// and Put64 build on this order, so 0x00010002 is stored as 02 00 01 00.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void Put64(Bytes& b, uint64_t v) {
    Put32(b, static_cast<uint32_t>(v));
    Put32(b, static_cast<uint32_t>(v >> 32));
}
// Aligns relative to the start of this buffer, which matches the final position only if the buffer
// itself is later placed on a multiple of four.
void Pad4(Bytes& b) {
    while (b.size() % 4 != 0) b.push_back(0);
}
// Overwrites four existing bytes without growing the buffer, so at + 4 must not exceed its size.
void Set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// One node of a version-information block: length, value length, type, UTF-16 key, padding,
// value, padding, children. valueLength counts bytes for binary values, characters for text.
Bytes Node(const std::u16string& key, const Bytes& value, uint16_t valueLength, uint16_t type,
           const std::vector<Bytes>& children = {}) {
    Bytes b;
    // Placeholder for the length, which is known only once the children are in.
    Put16(b, 0);
    Put16(b, valueLength);
    Put16(b, type);
    for (char16_t c : key) Put16(b, c);
    Put16(b, 0);
    Pad4(b);
    Append(b, value);
    for (const Bytes& child : children) {
        // Padding in front of a child counts towards the parent's length, not the child's. It also
        // keeps the alignment done inside the child valid.
        Pad4(b);
        Append(b, child);
    }
    // The length field has 16 bits, so a node must stay below 65536 bytes.
    b[0] = static_cast<uint8_t>(b.size());
    b[1] = static_cast<uint8_t>(b.size() >> 8);
    return b;
}

Bytes Text(const std::u16string& text) {
    Bytes b;
    for (char16_t c : text) Put16(b, c);
    Put16(b, 0);
    return b;
}

// Thirteen 32-bit values, 52 bytes, starting with the signature. Each MS/LS pair holds four 16-bit
// version parts, high half first: 0x0001000A and 0x000000FF mean 1.10.0.255.
Bytes FixedFileInfo(uint32_t fileMS, uint32_t fileLS, uint32_t productMS, uint32_t productLS) {
    Bytes b;
    for (uint32_t v : {0xFEEF04BDu, 0x00010000u, fileMS, fileLS, productMS, productLS, 0x3Fu, 0u,
                       0x40004u, 1u, 0u, 0u, 0u}) {
        Put32(b, v);
    }
    return b;
}

// A whole block whose "FileVersion" string says fileVersionText.
Bytes VersionBlock(uint32_t fileMS, uint32_t fileLS, const std::u16string& fileVersionText) {
    // The value length of a text counts characters including the closing zero, hence the + 1.
    const Bytes fileVersion = Node(u"FileVersion", Text(fileVersionText),
                                   static_cast<uint16_t>(fileVersionText.size() + 1), 1);
    const Bytes table = Node(u"080404b0", {}, 0, 1, {fileVersion});
    const Bytes strings = Node(u"StringFileInfo", {}, 0, 1, {table});
    return Node(u"VS_VERSION_INFO", FixedFileInfo(fileMS, fileLS, 0x00090009, 0x00090009), 52, 0,
                {strings});
}

struct ElfSection {
    std::string name;
    Bytes data;
};

// A little-endian ELF file holding the given sections (after the null section) and the section
// name table last.
Bytes Elf(bool is64, std::vector<ElfSection> sections) {
    // The leading zero byte makes name offset 0 an empty name, which the null section uses.
    Bytes names{0};
    std::vector<uint32_t> nameOffsets;
    // Added before the loop so that the table's own name gets an offset too; its data can be set
    // only after all names are collected.
    sections.push_back({".shstrtab", {}});
    for (const ElfSection& s : sections) {
        nameOffsets.push_back(static_cast<uint32_t>(names.size()));
        names.insert(names.end(), s.name.begin(), s.name.end());
        names.push_back(0);
    }
    sections.back().data = names;

    const size_t headerSize = is64 ? 64 : 52;
    // Left as zeros for now, because the header needs the section table's offset, known only after
    // the data is laid out.
    Bytes file(headerSize, 0);
    std::vector<uint64_t> offsets;
    for (const ElfSection& s : sections) {
        Pad4(file);
        offsets.push_back(file.size());
        Append(file, s.data);
    }
    Pad4(file);
    const uint64_t tableOffset = file.size();
    const size_t entrySize = is64 ? 64 : 40;
    // It takes index 0, so sections[i] has index i + 1. With two given sections the vector holds
    // three, the count is 4 and the name table has index 3.
    file.resize(file.size() + entrySize, 0);  // the null section
    for (size_t i = 0; i < sections.size(); ++i) {
        Bytes e;
        Put32(e, nameOffsets[i]);
        Put32(e, i + 1 == sections.size() ? 3 : 1);  // SHT_STRTAB, SHT_PROGBITS
        // Flags, address, offset, size, alignment and entry size are 8 bytes wide in the 64-bit
        // form, link and info stay at 4. The entry comes to 64 bytes, against 40 in the 32-bit
        // form.
        if (is64) {
            Put64(e, 0);
            Put64(e, 0);
            Put64(e, offsets[i]);
            Put64(e, sections[i].data.size());
            Put32(e, 0);
            Put32(e, 0);
            Put64(e, 1);
            Put64(e, 0);
        } else {
            for (uint32_t v : {0u, 0u, static_cast<uint32_t>(offsets[i]),
                               static_cast<uint32_t>(sections[i].data.size()), 0u, 0u, 1u, 0u}) {
                Put32(e, v);
            }
        }
        Append(file, e);
    }
    const uint8_t ident[] = {0x7F, 'E', 'L', 'F', static_cast<uint8_t>(is64 ? 2 : 1), 1, 1};
    std::copy(std::begin(ident), std::end(ident), file.begin());
    Bytes h;
    Put16(h, 2);                       // e_type: executable
    Put16(h, is64 ? 62 : 3);           // e_machine
    Put32(h, 1);                       // e_version
    if (is64) {
        Put64(h, 0);
        Put64(h, 0);
        Put64(h, tableOffset);
    } else {
        Put32(h, 0);
        Put32(h, 0);
        Put32(h, static_cast<uint32_t>(tableOffset));
    }
    Put32(h, 0);                                            // e_flags
    Put16(h, static_cast<uint32_t>(headerSize));            // e_ehsize
    Put16(h, 0);                                            // e_phentsize
    Put16(h, 0);                                            // e_phnum
    Put16(h, static_cast<uint32_t>(entrySize));             // e_shentsize
    Put16(h, static_cast<uint32_t>(sections.size() + 1));   // e_shnum
    Put16(h, static_cast<uint32_t>(sections.size()));       // e_shstrndx: the name table
    // The fields follow the 16 identification bytes. They take 48 bytes in the 64-bit form and 36
    // in the 32-bit one, filling the 64 or 52 reserved bytes exactly.
    std::copy(h.begin(), h.end(), file.begin() + 16);
    return file;
}

// A PE32+ file with one section, .rsrc at RVA 0x1000, whose resource tree holds one entry of
// the given type (16 is RT_VERSION) and id, language 0x0804, with data.
Bytes Pe(uint32_t resourceType, uint32_t resourceId, const Bytes& data) {
    constexpr uint32_t kRva = 0x1000;
    constexpr uint32_t kRawOffset = 0x200;
    Bytes tree;
    // Each call appends 24 bytes: a 16-byte directory header and one 8-byte entry. The three
    // levels therefore start at 0, 24 and 48, the data entry at 72 and the data at 88; the targets
    // below rely on this order.
    auto directory = [&](uint32_t id, uint32_t target) {
        for (uint32_t v : {0u, 0u, 0u}) Put32(tree, v);
        Put16(tree, 0);  // named entries
        Put16(tree, 1);  // id entries
        Put32(tree, id);
        Put32(tree, target);
    };
    // The high bit marks a target that is another directory. The last level leaves it clear, since
    // 72 is a data entry.
    directory(resourceType, 0x80000000u | 24);
    directory(resourceId, 0x80000000u | 48);
    directory(0x0804, 72);
    // Unlike the targets above, this is an address in the loaded image and not an offset within
    // the tree.
    Put32(tree, kRva + 88);  // data entry: RVA, size, code page, reserved
    Put32(tree, static_cast<uint32_t>(data.size()));
    Put32(tree, 0);
    Put32(tree, 0);
    Append(tree, data);

    Bytes file(kRawOffset, 0);
    file[0] = 'M';
    file[1] = 'Z';
    // The DOS header keeps the position of the PE header at 0x3C.
    Set32(file, 0x3C, 0x40);
    Bytes pe{'P', 'E', 0, 0};
    Put16(pe, 0x8664);  // machine
    Put16(pe, 1);       // sections
    Put32(pe, 0);
    Put32(pe, 0);
    Put32(pe, 0);
    Put16(pe, 240);     // optional header size
    Put16(pe, 0x22);
    Bytes optional(240, 0);
    optional[0] = 0x0B;
    optional[1] = 0x02;                     // PE32+
    Set32(optional, 108, 16);               // data directories
    // Directory entries are 8 bytes each and start at 112; resources are number 2. Sixteen of them
    // end at 112 + 128 = 240, the optional header size given above.
    Set32(optional, 112 + 2 * 8, kRva);     // resource directory
    Set32(optional, 112 + 2 * 8 + 4, static_cast<uint32_t>(tree.size()));
    Append(pe, optional);
    Bytes section{'.', 'r', 's', 'r', 'c', 0, 0, 0};
    // Rounds up to a multiple of 512: a tree of 288 bytes takes 512 in the file.
    const uint32_t raw = static_cast<uint32_t>((tree.size() + 0x1FF) & ~size_t{0x1FF});
    for (uint32_t v : {static_cast<uint32_t>(tree.size()), kRva, raw, kRawOffset, 0u, 0u, 0u,
                       0x40000040u}) {
        Put32(section, v);
    }
    Append(pe, section);
    // The headers are 304 bytes long and end at 368, inside the 512 bytes reserved, so the tree
    // appended next lands exactly at kRawOffset.
    std::copy(pe.begin(), pe.end(), file.begin() + 0x40);
    Append(file, tree);
    file.resize(kRawOffset + raw, 0);
    return file;
}

class GetFileVersionStringTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // files.
        dir_ = std::filesystem::temp_directory_path() /
               ("orkfile-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::filesystem::path path = dir_ / name;
        // The stream is a temporary, so it is closed before the path is returned and the reader
        // sees all bytes. Writing to the same name again replaces the old content.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    std::filesystem::path dir_;
};

TEST_F(GetFileVersionStringTest, ReadsTheFixedFileVersionFromElfAndPe) {
    const Bytes v1_10_0_255 = VersionBlock(0x0001000A, 0x000000FF, u"1.10.0.255");
    // All bits set shows that the parts are treated as unsigned 16-bit numbers.
    const Bytes largest = VersionBlock(0xFFFFFFFF, 0xFFFFFFFF, u"65535.65535.65535.65535");
    // The text says 7.7.7.7; only the fixed file information counts.
    const Bytes differingText = VersionBlock(0x00020001, 0x00030004, u"7.7.7.7");
    const struct {
        const char* name;
        Bytes file;
        const char* expected;
    } cases[] = {
        {"elf64", Elf(true, {{".text", Bytes(40, 0x90)}, {".vs_version_info", v1_10_0_255}}), "1.10.0.255"},
        {"elf32", Elf(false, {{".vs_version_info", largest}, {".data", Bytes(8, 1)}}), "65535.65535.65535.65535"},
        {"elf-text", Elf(true, {{".vs_version_info", differingText}}), "2.1.3.4"},
        {"pe-1.10", Pe(16, 1, v1_10_0_255), "1.10.0.255"},
        {"pe-largest", Pe(16, 1, largest), "65535.65535.65535.65535"},
        {"pe-text", Pe(16, 1, differingText), "2.1.3.4"},
        {"pe-other-id", Pe(16, 7, v1_10_0_255), "1.10.0.255"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileVersionString(Write(c.name, c.file)), c.expected) << c.name;
    }
}

TEST_F(GetFileVersionStringTest, FilesWithoutACompleteBlockGiveEmptyText) {
    const Bytes block = VersionBlock(0x00010002, 0x00030004, u"1.2.3.4");
    // Four bytes short of the full 52. The right signature is put in at offset 40, so the length
    // is what has to cause the rejection.
    Bytes shortValue = Node(u"VS_VERSION_INFO", Bytes(48, 0), 48, 0);
    Set32(shortValue, 40, 0xFEEF04BD);
    Bytes badSignature = block;
    Set32(badSignature, 40, 0xFEEF04BC);
    Bytes badKey = block;
    // Offset 6 is the first character of the key, after the three 16-bit header fields.
    badKey[6] = 'W';
    // Ends 20 bytes into the fixed information, while the length field still states the full size.
    const Bytes cut(block.begin(), block.begin() + 60);  // claims more bytes than it has
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"text.txt", Bytes{'F', 'i', 'l', 'e', 'V', 'e', 'r', 's', 'i', 'o', 'n', ' ', '1', '\n'}},
        {"empty", {}},
        {"elf-without-block", Elf(true, {{".text", Bytes(64, 0xC3)}})},
        {"elf-similar-name", Elf(true, {{".vs_version_infos", block}, {".vs_version_inf", block}})},
        {"elf-cut-block", Elf(true, {{".vs_version_info", cut}})},
        {"elf-short-value", Elf(true, {{".vs_version_info", shortValue}})},
        {"elf-bad-signature", Elf(true, {{".vs_version_info", badSignature}})},
        {"elf-bad-key", Elf(true, {{".vs_version_info", badKey}})},
        {"pe-no-version-resource", Pe(3, 1, block)},  // RT_ICON
        {"pe-cut-block", Pe(16, 1, cut)},
        {"pe-short-value", Pe(16, 1, shortValue)},
    };
    for (const auto& c : cases) EXPECT_EQ(GetFileVersionString(Write(c.name, c.file)), "") << c.name;
}

TEST_F(GetFileVersionStringTest, MissingFilesAndDirectoriesGiveEmptyText) {
    EXPECT_EQ(GetFileVersionString((dir_ / "missing.exe").string()), "");
    EXPECT_EQ(GetFileVersionString(dir_.string()), "");
    EXPECT_EQ(GetFileVersionString(""), "");
}

// Every prefix of a valid file is a hostile file: the answer is the version or nothing.
TEST_F(GetFileVersionStringTest, TruncatedFilesNeverGiveAWrongVersion) {
    const Bytes block = VersionBlock(0x00010002, 0x00030004, u"1.2.3.4");
    for (const Bytes& whole : {Elf(true, {{".vs_version_info", block}}), Pe(16, 1, block)}) {
        // Without this check the loop could pass merely because nothing is ever read.
        ASSERT_EQ(GetFileVersionString(Write("whole", whole)), "1.2.3.4");
        for (size_t length = 0; length < whole.size(); ++length) {
            const std::string got = GetFileVersionString(
                Write("part", Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length))));
            // Some cuts still hold the whole block, such as those in the 224 padding bytes that
            // end the PE file, so the full version is also accepted.
            EXPECT_TRUE(got.empty() || got == "1.2.3.4") << length << ": " << got;
        }
    }
}

TEST_F(GetFileVersionStringTest, AnOrdinarySystemProgramHasNoVersion) {
    EXPECT_EQ(GetFileVersionString("/bin/sh"), "");
}

}  // namespace
}  // namespace imgrectify
