// make-page-photo FILE [SEED [WIDTH HEIGHT]]: writes a photo of a page on a busy desk (PageScene.h)
// under FILE and prints where the page's corners are.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "PageScene.h"
#include "picture/PictureFiles.h"

int main(int argc, char** argv) {
    using namespace imgrectify;
    if (argc != 2 && argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: make-page-photo FILE [SEED [WIDTH HEIGHT]]\n");
        return 2;
    }
    testing::TSceneRecipe recipe;
    if (argc >= 3) recipe.seed = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    if (argc == 5) {
        recipe.width = std::atoi(argv[3]);
        recipe.height = std::atoi(argv[4]);
        if (recipe.width < 64 || recipe.height < 64 || recipe.width > 12000 || recipe.height > 12000) {
            std::fprintf(stderr, "make-page-photo: WIDTH and HEIGHT must lie in 64..12000\n");
            return 2;
        }
    }
    try {
        const testing::TPageScene scene = testing::MakePageScene(recipe);
        const std::string written = SavePictureToFile(scene.picture, argv[1]);
        const auto& c = scene.corners;
        std::printf("%s: page corners %.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f\n", written.c_str(), c[0].X, c[0].Y,
                    c[1].X, c[1].Y, c[2].X, c[2].Y, c[3].X, c[3].Y);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-page-photo: %s\n", e.what());
        return 1;
    }
}
