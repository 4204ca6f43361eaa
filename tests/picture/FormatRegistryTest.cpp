// The format registry: its entries, lookups, the extension rule and the open dialog's filter.
#include <gtest/gtest.h>

#include "picture/FormatRegistry.h"

namespace imgrectify {
namespace {

// The first ten entries as the picture layer always registered them; the newer formats after.
TEST(TFileFormatRegistry, StandardHoldsTheFormatsInRegistrationOrder) {
    struct Row { const char* extension; const char* description; TGraphicClass graphicClass; };
    const Row expected[] = {
        {"wmf", "Metafiles", TGraphicClass::TMetafile},
        {"emf", "Enhanced Metafiles", TGraphicClass::TMetafile},
        {"ico", "Icons", TGraphicClass::TIcon},
        {"tiff", "TIFF Images", TGraphicClass::TWICImage},
        {"tif", "TIFF Images", TGraphicClass::TWICImage},
        {"bmp", "Bitmaps", TGraphicClass::TBitmap},
        {"png", "Portable Network Graphics", TGraphicClass::TPngImage},
        {"jpeg", "JPEG Image File", TGraphicClass::TJPEGImage},
        {"jpg", "JPEG Image File", TGraphicClass::TJPEGImage},
        {"gif", "GIF Image", TGraphicClass::TGIFImage},
        {"webp", "WebP Image", TGraphicClass::TWebPImage},
        {"heic", "HEIF Image", TGraphicClass::THeifImage},
        {"heif", "HEIF Image", TGraphicClass::THeifImage},
        {"avif", "AVIF Image", TGraphicClass::TAvifImage},
    };
    const TFileFormatRegistry registry = TFileFormatRegistry::Standard();
    const std::vector<TFileFormat>& formats = registry.Formats();
    ASSERT_EQ(formats.size(), std::size(expected));
    for (size_t i = 0; i < formats.size(); ++i) {
        EXPECT_EQ(formats[i].extension, expected[i].extension) << i;
        EXPECT_EQ(formats[i].description, expected[i].description) << i;
        EXPECT_EQ(formats[i].graphicClass, expected[i].graphicClass) << i;
    }
}

TEST(TFileFormatRegistry, FindIgnoresLetterCaseAndPrefersTheLastEntry) {
    TFileFormatRegistry registry = TFileFormatRegistry::Standard();
    ASSERT_NE(registry.Find("JPG"), nullptr);
    EXPECT_EQ(registry.Find("JPG")->graphicClass, TGraphicClass::TJPEGImage);
    EXPECT_EQ(registry.Find("Png")->graphicClass, TGraphicClass::TPngImage);
    EXPECT_EQ(registry.Find("tIf")->graphicClass, TGraphicClass::TWICImage);
    EXPECT_EQ(registry.Find(""), nullptr);
    EXPECT_EQ(registry.Find("pcx"), nullptr);
    EXPECT_EQ(registry.Find("jp"), nullptr);

    registry.RegisterFileFormat("JPG", "Later JPEG", TGraphicClass::TBitmap);
    EXPECT_EQ(registry.Formats().back().extension, "jpg");
    EXPECT_EQ(registry.Find("jpg")->description, "Later JPEG");
}

TEST(FileExtension, IsTheTextAfterTheLastFullStopOfTheName) {
    struct Case { const char* name; const char* extension; };
    const Case cases[] = {
        {"photo.jpg", "jpg"},        {"/home/a/PHOTO.JPG", "JPG"}, {"archive.tar.gz", "gz"},
        {"photo", ""},               {"photo.", ""},               {"x.jpg/photo", ""},
        {"x.jpg\\photo", ""},        {"c:photo", ""},              {"a.b:photo", ""},
        {"dir.d/.hidden", "hidden"}, {"", ""},                     {"c:\\pics\\a.Png", "Png"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileExtension(c.name), c.extension) << c.name;
}

// The eleven types of the first ten entries keep their order; the newer formats follow them.
TEST(TFileFormatRegistry, OpenDialogFilterListsTheFirstElevenFileTypesThenTheNewerOnes) {
    const std::string patterns =
        "*.gif;*.jpg;*.jpeg;*.png;*.bmp;*.tif;*.tiff;*.ico;*.emf;*.wmf;*.webp;*.heic;*.heif;*.avif";
    const std::string expected = "All (" + patterns + ")|" + patterns +
                                 "|GIF Image (*.gif)|*.gif"
                                 "|JPEG Image File (*.jpg)|*.jpg"
                                 "|JPEG Image File (*.jpeg)|*.jpeg"
                                 "|Portable Network Graphics (*.png)|*.png"
                                 "|Bitmaps (*.bmp)|*.bmp"
                                 "|TIFF Images (*.tif)|*.tif"
                                 "|TIFF Images (*.tiff)|*.tiff"
                                 "|Icons (*.ico)|*.ico"
                                 "|Enhanced Metafiles (*.emf)|*.emf"
                                 "|Metafiles (*.wmf)|*.wmf"
                                 "|WebP Image (*.webp)|*.webp"
                                 "|HEIF Image (*.heic)|*.heic"
                                 "|HEIF Image (*.heif)|*.heif"
                                 "|AVIF Image (*.avif)|*.avif";
    EXPECT_EQ(TFileFormatRegistry::Standard().OpenDialogFilter(), expected);
}

TEST(TFileFormatRegistry, FilterOfASingleEntryHasNoAllType) {
    TFileFormatRegistry registry;
    registry.RegisterFileFormat("bmp", "Bitmaps", TGraphicClass::TBitmap);
    EXPECT_EQ(registry.OpenDialogFilter(), "Bitmaps (*.bmp)|*.bmp");
}

TEST(LowerCaseAscii, LowersOnlyTheLettersAToZ) {
    EXPECT_EQ(LowerCaseAscii("PHOTO.Jpg"), "photo.jpg");
    EXPECT_EQ(LowerCaseAscii("\xC3\x89T\xC3\x89.JPG"), "\xC3\x89t\xC3\x89.jpg");
    EXPECT_EQ(LowerCaseAscii("[@Z]"), "[@z]");
}

}  // namespace
}  // namespace imgrectify
