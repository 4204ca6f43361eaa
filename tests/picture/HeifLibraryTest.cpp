// libheif is loaded when a HEIF or AVIF file is first read, not when a program starts: this test
// program, like the command line and the window, does not link it.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <vector>

#include "ork/Error.h"
#include "picture/Codecs.h"
#include "picture/HeifLibrary.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {
namespace {

bool Loaded(const std::string& soname) {
    void* library = dlopen(soname.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr) dlclose(library);  // only drops the reference NOLOAD took
    return library != nullptr;
}

TEST(HeifLibrary, IsLoadedWhenTheFirstHeifFileIsRead) {
    EXPECT_FALSE(Loaded(HeifLibraryName()));
    const std::vector<uint8_t> notHeif(64, 0x5A);
    TPictureMetadata metadata;
    try {
        ReadHeif(notHeif, metadata);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), TMessage::HeifNotValid) << e.what();
    }
    EXPECT_TRUE(Loaded(HeifLibraryName()));
    EXPECT_EQ(&HeifApi(), &HeifApi());
}

TEST(HeifLibrary, MissingLibraryGivesAnErrorNamingIt) {
    try {
        LoadHeifApi("libimgrectify-absent.so.1");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), TMessage::HeifLibraryMissing);
        EXPECT_EQ(std::string(e.what()).rfind("HEIF and AVIF images cannot be read: libimgrectify-absent.so.1 cannot be loaded (", 0), 0u)
            << e.what();
    }
}

}  // namespace
}  // namespace imgrectify
