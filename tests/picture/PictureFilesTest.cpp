// Opening picture files by name and saving pictures by name, on real files in a scratch folder.
#include <jerror.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "LibraryMadeFiles.h"
#include "ScratchFolder.h"
#include "ork/Error.h"
#include "ork/Format.h"
#include "picture/Codecs.h"
#include "picture/PictureFiles.h"
#include "support/ErrorOf.h"

namespace imgrectify {
namespace {

// Byte i of row y is (5i + 11y) mod 256, so the same size gives the same picture again and a test
// can call this a second time to get its expected bytes. In row 1, byte 2 is 2 * 5 + 11 = 21.
TBitmap ColourPicture(int width, int height) {
    TBitmap picture(width, height, TPixelFormat::pf24bit);
    // The inner loop stops after 3 * width bytes, so padding at the end of a scan line is left as
    // the bitmap made it.
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < 3 * width; ++i) picture.ScanLine(y)[i] = static_cast<uint8_t>(i * 5 + y * 11);
    return picture;
}

// The palette has the full 256 entries, and the pixel at column 3 of row 2 uses entry 1. Its
// colour is given in the order blue, green, red.
TBitmap PalettePicture() {
    TBitmap picture(5, 4, TPixelFormat::pf8bit);
    std::vector<TRGBQuad> palette(256);
    palette[1] = {10, 20, 30, 0};
    picture.SetPalette(palette);
    picture.ScanLine(2)[3] = 1;
    return picture;
}

// ---- opening ----

// One row per kind of file: the picture a file of that kind gives, opened by name.
TEST(LoadPictureFromFile, EachKindOfFileGivesItsPixelFormat) {
    ScratchFolder folder;
    // One gray component in 8 x 8 pixels needs 64 samples.
    testfiles::TJpegRecipe gray{8, 8, 1, JCS_GRAYSCALE, std::vector<uint8_t>(64, 90), {}, false};
    testfiles::TGifFrame frame{0, 0, 2, 2, {}, NO_TRANSPARENT_COLOR, false, {0, 1, 1, 0}};
    // The same 2 x 2 frame moved one column right. On the 3 x 2 screen it fills columns 1 and 2
    // and leaves column 0 uncovered, and that gives pfDevice where the frame filling its 2 x 2
    // screen gives pf8bit.
    testfiles::TGifFrame partFrame = frame;
    partFrame.left = 1;
    const std::vector<GifColorType> colours = {{0, 0, 0}, {255, 255, 255}};
    testfiles::TPngRecipe rgba{1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {1, 2, 3, 4}, {}, {}, {}};
    // The name matters as much as the bytes, because its extension picks the decoder.
    struct Case { const char* name; std::vector<uint8_t> bytes; TPixelFormat format; };
    const Case cases[] = {
        {"uncompressed 24-bit.bmp", WriteBmp(ColourPicture(3, 2)), TPixelFormat::pf24bit},
        {"uncompressed 8-bit.bmp", WriteBmp(PalettePicture()), TPixelFormat::pf8bit},
        {"colour.jpg", WriteJpeg(ColourPicture(8, 8)), TPixelFormat::pf24bit},
        {"gray.jpeg", testfiles::MakeJpeg(gray), TPixelFormat::pf8bit},
        {"rgb.png", WritePng(ColourPicture(3, 2)), TPixelFormat::pf24bit},
        {"palette.png", WritePng(PalettePicture()), TPixelFormat::pf8bit},
        {"alpha.png", testfiles::MakePng(rgba), TPixelFormat::pf32bit},
        {"whole frame.gif", testfiles::MakeGif({2, 2, colours, 0, {frame}}), TPixelFormat::pf8bit},
        {"part frame.gif", testfiles::MakeGif({3, 2, colours, 0, {partFrame}}), TPixelFormat::pfDevice},
        {"page.tif", testfiles::MakeTiff({{1, 1, 3, 8, -1, {1, 2, 3}}}), TPixelFormat::pf32bit},
        {"page.tiff", testfiles::MakeTiff({{1, 1, 3, 8, -1, {1, 2, 3}}}), TPixelFormat::pf32bit},
    };
    for (const Case& c : cases) {
        WriteBytes(folder / c.name, c.bytes);
        // The file is opened again by name, so this checks the choice of decoder together with the
        // format that decoder gives.
        EXPECT_EQ(LoadPictureFromFile(folder / c.name).PixelFormat(), c.format) << c.name;
    }
}

TEST(LoadPictureFromFile, ExtensionPicksTheDecoderInAnyLetterCase) {
    ScratchFolder folder;
    // An 8 x 8 picture, so a width of 8 shows that PHOTO.JPG was decoded.
    const std::vector<uint8_t> jpeg = WriteJpeg(ColourPicture(8, 8));
    const std::vector<uint8_t> png = WritePng(PalettePicture());
    WriteBytes(folder / "PHOTO.JPG", jpeg);
    WriteBytes(folder / "a.Png", png);
    WriteBytes(folder / "png inside.jpg", png);
    EXPECT_EQ(LoadPictureFromFile(folder / "PHOTO.JPG").Width(), 8);
    EXPECT_EQ(LoadPictureFromFile(folder / "a.Png").PixelFormat(), TPixelFormat::pf8bit);
    // The content is never looked at: a PNG under a JPEG name goes to the JPEG decoder.
    EXPECT_EQ(ErrorOf([&] { LoadPictureFromFile(folder / "png inside.jpg"); }),
              FormatText("JPEG error #%d", JERR_NO_SOI));
}

// The extension is judged before the file is opened: only "photo" exists here, yet the other names
// give the same kind of message and no system reason. The dot of a folder does not count, so
// "x.jpg/photo" has no extension, and a missing or empty extension is shown as a lone dot.
TEST(LoadPictureFromFile, UnknownExtensionIsNamedInTheMessage) {
    ScratchFolder folder;
    WriteBytes(folder / "photo", WritePng(PalettePicture()));
    struct Case { std::string name; std::string message; };
    const Case cases[] = {
        {folder / "photo", "Unknown picture file extension (.)"},
        {folder / "photo.pcx", "Unknown picture file extension (.pcx)"},
        {folder / "x.jpg/photo", "Unknown picture file extension (.)"},
        {"photo.", "Unknown picture file extension (.)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { LoadPictureFromFile(c.name); }), c.message) << c.name;
}

// The message is the name as it was passed in, followed by the system's text for the error. The
// missing .wmf shows that reading the file comes before the refusal of metafiles.
TEST(LoadPictureFromFile, FileThatCannotBeReadGivesTheSystemsReason) {
    ScratchFolder folder;
    // A folder with a picture's extension gets past the extension check. On Linux a folder can be
    // opened for reading and then fails at the first read, so that failure has to be reported too.
    fs::create_directory(folder / "folder.png");
    // An ordinary file used as if it were a folder in "plain/inside.bmp".
    WriteBytes(folder / "plain", {1});
    struct Case { std::string name; const char* reason; };
    const Case cases[] = {
        {folder / "missing.png", "No such file or directory"},
        {folder / "folder.png", "Is a directory"},
        {folder / "plain/inside.bmp", "Not a directory"},
        {folder / "missing.wmf", "No such file or directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { LoadPictureFromFile(c.name); }),
                  "Cannot open file \"" + c.name + "\". " + c.reason) << c.name;
    }
}

TEST(LoadPictureFromFile, MetafilesNeverBecomeAPicture) {
    ScratchFolder folder;
    // The second name has its extension in capitals, which must lead to the same refusal.
    for (const char* name : {"drawing.wmf", "drawing.EMF"}) {
        // The files have to exist, or the message about opening them would come first.
        WriteBytes(folder / name, {0xD7, 0xCD, 0xC6, 0x9A});
        EXPECT_EQ(ErrorOf([&] { LoadPictureFromFile(folder / name); }), "Cannot assign a TMetafile to a TBitmap")
            << name;
    }
}

// ---- choosing the format and name for saving ----

TEST(ChooseSaveTarget, FileNamesLastExtensionDecides) {
    // `format` is the expected save extension of the chosen encoder, `written` the expected
    // complete name. An extension that can be saved leaves the name as typed, so "photo.JPEG"
    // picks "jpg" and stays "photo.JPEG". Otherwise ".bmp" is appended and nothing is cut off:
    // "photo.gif" becomes "photo.gif.bmp", and "photo." becomes "photo..bmp".
    struct Case { const char* name; const char* format; const char* written; };
    const Case cases[] = {
        {"photo", "bmp", "photo.bmp"},
        {"photo.jpg", "jpg", "photo.jpg"},
        {"PHOTO.JPG", "jpg", "PHOTO.JPG"},
        {"photo.Bmp", "bmp", "photo.Bmp"},
        {"photo.PNG", "png", "photo.PNG"},
        {"photo.jpeg", "jpg", "photo.jpeg"},
        {"photo.JPEG", "jpg", "photo.JPEG"},
        {"photo.gif", "bmp", "photo.gif.bmp"},
        {"photo.png.jpg", "jpg", "photo.png.jpg"},
        {"photo.jpg.png", "png", "photo.jpg.png"},
        {"photo.bmp.png", "png", "photo.bmp.png"},
        {"/home/me/x.jpg/photo.png", "png", "/home/me/x.jpg/photo.png"},
        {"/home/me/x.jpg/photo", "bmp", "/home/me/x.jpg/photo.bmp"},
        {"photo.", "bmp", "photo..bmp"},
        {"photo.webp", "webp", "photo.webp"},
        {"photo.WebP", "webp", "photo.WebP"},
        {"photo.heic", "bmp", "photo.heic.bmp"},
    };
    for (const Case& c : cases) {
        const TSaveTarget target = ChooseSaveTarget(c.name);
        // Stops here on null, since the next check reads through the pointer.
        ASSERT_NE(target.format, nullptr) << c.name;
        EXPECT_EQ(target.format->saveExtension, c.format) << c.name;
        EXPECT_EQ(target.fileName, c.written) << c.name;
    }
}

// ---- saving ----

TEST(SavePictureToFile, WritesTheEncodersBytesUnderTheCompletedName) {
    ScratchFolder folder;
    const TBitmap picture = ColourPicture(7, 5);
    struct Case { const char* name; const char* written; std::vector<uint8_t> bytes; };
    // The expected bytes come from calling the encoders directly on the same picture, so the test
    // shows which encoder was used and that its output reaches the disk unchanged.
    const Case cases[] = {
        {"a.jpg", "a.jpg", WriteJpeg(picture)},
        {"b.PNG", "b.PNG", WritePng(picture)},
        {"c", "c.bmp", WriteBmp(picture)},
        {"d.gif", "d.gif.bmp", WriteBmp(picture)},
        {"e.webp", "e.webp", WriteWebp(picture)},
    };
    for (const Case& c : cases) {
        // The return value is the completed name, which is how a caller learns that "c" went to
        // "c.bmp".
        EXPECT_EQ(SavePictureToFile(picture, folder / c.name), folder / c.written) << c.name;
        EXPECT_EQ(ReadBytes(folder / c.written), c.bytes) << c.name;
    }
    // The exact set of names shows that no temporary file and no uncompleted name such as "c" was
    // left.
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"a.jpg", "b.PNG", "c.bmp", "d.gif.bmp", "e.webp"}));
}

// Threads offered reach the format that can use them and change nothing for the others.
TEST(SavePictureToFile, ThreadsReachTheThreadedWriter) {
    ScratchFolder folder;
    // 1400 x 1100 pixels of 3 bytes are 4,620,000 bytes, enough for the PNG writer to use its
    // threads. A small picture would give the single stream and make the comparison below
    // meaningless.
    const TBitmap large = ColourPicture(1400, 1100);
    SavePictureToFile(large, folder / "large.png", {}, 2);
    EXPECT_EQ(ReadBytes(folder / "large.png"), WritePngThreaded(large, {}, 2));
    // Without this check the one before it would also pass if both writers gave the same bytes.
    EXPECT_NE(ReadBytes(folder / "large.png"), WritePng(large));
    SavePictureToFile(large, folder / "large.bmp", {}, 2);
    EXPECT_EQ(ReadBytes(folder / "large.bmp"), WriteBmp(large));
}

TEST(SavePictureToFile, EmptyPictureIsRefusedAndNothingIsWritten) {
    ScratchFolder folder;
    WriteBytes(folder / "old.bmp", {1, 2, 3});
    // Three ways of being empty: no size at all, no width, and no height.
    for (const TBitmap& empty : {TBitmap(), TBitmap(0, 4, TPixelFormat::pf24bit), TBitmap(4, 0, TPixelFormat::pf8bit)}) {
        // An existing target and a new one are both tried, so the refusal must come before the old
        // file is touched or a new one created.
        EXPECT_EQ(ErrorOf([&] { SavePictureToFile(empty, folder / "old.bmp"); }), "没有可保存的图像");
        EXPECT_EQ(ErrorOf([&] { SavePictureToFile(empty, folder / "new.png"); }), "没有可保存的图像");
    }
    EXPECT_EQ(ReadBytes(folder / "old.bmp"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(folder.Names(), std::set<std::string>{"old.bmp"});
}

TEST(SavePictureToFile, ReplacesAnOldFileKeepingItsPermissions) {
    ScratchFolder folder;
    const std::string name = folder / "old.png";
    WriteBytes(name, {1, 2, 3});
    // 0640 differs from the 0644 that a new file gets under the common umask, so finding it after
    // the save means the mode was taken from the old file.
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    SavePictureToFile(ColourPicture(3, 3), name);
    EXPECT_EQ(ReadBytes(name), WritePng(ColourPicture(3, 3)));
    struct stat status {};
    ASSERT_EQ(::stat(name.c_str(), &status), 0);
    // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(folder.Names(), std::set<std::string>{"old.png"});
}

TEST(SavePictureToFile, NewFileGetsTheUsualPermissions) {
    ScratchFolder folder;
    // The umask belongs to the whole process, so it is set to a known value for the save and put
    // back right after it. A new file then gets 0666 without the bits of 022, which is 0644.
    const mode_t mask = ::umask(022);
    SavePictureToFile(ColourPicture(2, 2), folder / "new.bmp");
    ::umask(mask);
    struct stat status {};
    ASSERT_EQ(::stat((folder / "new.bmp").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST(SavePictureToFile, SymbolicLinkStaysALinkToTheWrittenFile) {
    ScratchFolder folder;
    fs::create_directory(folder / "real");
    WriteBytes(folder / "real/target.jpg", {9});
    // The link text is relative and is resolved from the folder of the link, not from the working
    // directory of the test.
    fs::create_symlink("real/target.jpg", folder / "link.jpg");
    // A link to a file that does not exist yet is followed too.
    fs::create_symlink(folder / "real/later.png", folder / "dangling.png");
    SavePictureToFile(ColourPicture(4, 4), folder / "link.jpg");
    SavePictureToFile(ColourPicture(4, 4), folder / "dangling.png");
    // Renaming a new file over the link's own name would replace the link, so the name must be
    // resolved to the real file first.
    EXPECT_TRUE(fs::is_symlink(folder / "link.jpg"));
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.png"));
    EXPECT_EQ(ReadBytes(folder / "real/target.jpg"), WriteJpeg(ColourPicture(4, 4)));
    EXPECT_EQ(ReadBytes(folder / "real/later.png"), WritePng(ColourPicture(4, 4)));
    // The written pictures appear under "real" and nothing was added beside the links.
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"dangling.png", "link.jpg", "real"}));
}

TEST(SavePictureToFile, FolderThatCannotTakeTheFileGivesTheSystemsReason) {
    ScratchFolder folder;
    WriteBytes(folder / "plain", {1});
    // The folder inside keeps "taken.bmp" from being empty, so the save meets a folder with
    // content under the target's name.
    fs::create_directories(folder / "taken.bmp/inside");
    struct Case { std::string name; const char* reason; };
    const Case cases[] = {
        {folder / "missing/photo.bmp", "No such file or directory"},
        {folder / "plain/photo.png", "Not a directory"},
        {folder / "taken.bmp", "Is a directory"},
    };
    // The message must show the name that was asked for, not a temporary name used on the way.
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { SavePictureToFile(ColourPicture(2, 2), c.name); }),
                  "Cannot create file \"" + c.name + "\". " + c.reason) << c.name;
    }
    // The failed saves left no partial file, and the next check shows that "plain" kept its one
    // byte.
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"plain", "taken.bmp"}));
    EXPECT_EQ(ReadBytes(folder / "plain"), std::vector<uint8_t>{1});
}

// The save renames a new file over the name, which would silently turn a FIFO or a socket (or,
// for root, a device such as /dev/null behind a link) into a picture file.
TEST(SavePictureToFile, TargetThatIsNotARegularFileIsRefusedAndKept) {
    ScratchFolder folder;
    // Opening a FIFO for writing waits until a reader comes, so a save that simply opened this
    // name would hang the test.
    ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0666), 0);
    // The link leads to the FIFO, and the refusal must come for its target while the message names
    // the link.
    fs::create_symlink(folder / "pipe.png", folder / "link to pipe.bmp");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketName = folder / "socket.jpg";
    // sun_path is a fixed array. The strict comparison leaves room for the terminating zero, which
    // the braces of `address` already put there.
    ASSERT_LT(socketName.size(), sizeof address.sun_path);
    std::copy(socketName.begin(), socketName.end(), address.sun_path);
    // Binding creates the socket file. It stays in the folder after the listener is closed, so its
    // type can be checked afterwards.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    for (const std::string name : {"pipe.png", "link to pipe.bmp", "socket.jpg"}) {
        EXPECT_EQ(ErrorOf([&] { SavePictureToFile(ColourPicture(2, 2), folder / name); }),
                  "Cannot create file \"" + folder / name + "\". Not a regular file") << name;
    }
    ::close(listener);
    EXPECT_EQ(fs::status(folder / "pipe.png").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_symlink(folder / "link to pipe.bmp"));
    EXPECT_EQ(fs::status(folder / "socket.jpg").type(), fs::file_type::socket);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"link to pipe.bmp", "pipe.png", "socket.jpg"}));
}

// A name without a last component would be completed into a hidden file named ".bmp".
TEST(SavePictureToFile, NameWithoutALastComponentIsRefused) {
    ScratchFolder folder;
    // "sub" exists and "missing" does not, yet both give the same reason, so a trailing slash
    // alone is enough for the refusal. Completing "sub/" would give "sub/.bmp".
    fs::create_directory(folder / "sub");
    struct Case { std::string name; const char* reason; };
    const Case cases[] = {
        {"", "No such file or directory"},
        {folder / "sub/", "Is a directory"},
        {folder / "missing/", "Is a directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { SavePictureToFile(ColourPicture(2, 2), c.name); }),
                  "Cannot create file \"" + c.name + "\". " + c.reason) << c.name;
    }
    EXPECT_TRUE(fs::is_empty(folder / "sub"));
    EXPECT_EQ(folder.Names(), std::set<std::string>{"sub"});
}

// Lowers the largest file this process may write for the test's duration; writing past it
// fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    // The signal is ignored before the limit is lowered, because its default action ends the
    // process. Only the soft limit changes, so the destructor can raise it again without special
    // rights.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Undone in reverse order: the old limit comes back first, so the signal is still ignored for
    // as long as the low limit holds.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previousHandler_);
    }

private:
    // The limits as they were found, both soft and hard, put back by the destructor.
    rlimit saved_{};
    sighandler_t previousHandler_ = SIG_DFL;
};

TEST(SavePictureToFile, FailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
    ScratchFolder folder;
    const std::string name = folder / "old.bmp";
    // A 2 x 2 picture is well under the limit set below, and it is written before that limit
    // holds.
    const std::vector<uint8_t> old = WriteBmp(ColourPicture(2, 2));
    WriteBytes(name, old);
    std::string message;
    {
        // 100 x 100 pixels of 3 bytes need 30,000 bytes, far over 1000, so the write fails
        // partway. The block ends the limit before the checks, whose output may itself go to a
        // file.
        const FileSizeLimit limit(1000);
        message = ErrorOf([&] { SavePictureToFile(ColourPicture(100, 100), name); });
    }
    EXPECT_EQ(message, "Cannot create file \"" + name + "\". File too large");
    // The old bytes survive because the new ones did not go straight into the old file.
    EXPECT_EQ(ReadBytes(name), old);
    EXPECT_EQ(folder.Names(), std::set<std::string>{"old.bmp"});
}

}  // namespace
}  // namespace imgrectify
