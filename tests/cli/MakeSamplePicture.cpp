// make-sample-picture FILE: writes the sample photo of a page (SamplePicture.h) under FILE, in
// the format its name selects, and prints the page's corners for --corners.
#include <cstdio>
#include <exception>

#include "SamplePicture.h"
#include "picture/PictureFiles.h"

int main(int argc, char** argv) {
    using namespace imgrectify;
    if (argc != 2) {
        std::fputs("usage: make-sample-picture FILE\n", stderr);
        return 2;
    }
    try {
        const std::string written = SavePictureToFile(testing::MakeSamplePicture(), argv[1]);
        const auto& c = testing::kSamplePageCorners;
        std::printf("%s: page corners %d,%d,%d,%d,%d,%d,%d,%d\n", written.c_str(), c[0].X, c[0].Y,
                    c[1].X, c[1].Y, c[2].X, c[2].Y, c[3].X, c[3].Y);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
