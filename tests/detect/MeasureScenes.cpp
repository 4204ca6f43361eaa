// measure-scenes [large]: runs page detection over every kind of generated scene (PageScene.h)
// and prints, per kind, the mean Jaccard index, how many were found at 0.95 and at 0.90 or
// better, the processor time per scene and the scenes below 0.95, for comparing a change to
// detection with the tests' scenes all at once. "large" measures the busy desks at 4000 x 3000
// instead, which takes minutes.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "PageScene.h"
#include "detect/DetectPage.h"

namespace {

using namespace imgrectify;
using namespace imgrectify::testing;

struct TKind {
    const char* name;
    TSceneRecipe recipe;  // its seed is replaced by each of first..last
    uint32_t first, last;
};

// The scenes of the README's figures and of DetectPageTest, with the seeds they use.
std::vector<TKind> Kinds(bool large) {
    if (large) return {{"busy desk 4000x3000", {.width = 4000, .height = 3000}, 1, 40}};
    return {
        {"busy desk 1000x750", {.width = 1000, .height = 750}, 1, 40},
        {"busy desk 1600x1200", {}, 1, 40},
        {"folded", {.width = 1000, .height = 750, .folded = true}, 301, 320},
        {"magazine beside", {.width = 1000, .height = 750, .magazine = true}, 401, 412},
        {"dark pane beside", {.width = 1000, .height = 750, .pane = true}, 401, 412},
        {"pens across", {.width = 1000, .height = 750, .pens = true}, 401, 412},
        {"on a stack", {.width = 1000, .height = 750, .stack = true}, 401, 412},
        {"before a window", {.width = 1000, .height = 750, .window = true}, 601, 620},
        {"dark card", {.darkPage = true}, 101, 104},
        {"at the frame", {.touchesFrame = true}, 201, 204},
    };
}

// Processor time, not wall time: measurements run beside other work.
double CpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const bool large = argc == 2 && std::strcmp(argv[1], "large") == 0;
    if (argc > 2 || (argc == 2 && !large)) {
        std::fprintf(stderr, "usage: measure-scenes [large]\n");
        return 2;
    }
    for (const TKind& kind : Kinds(large)) {
        double sum = 0, milliseconds = 0;
        int scenes = 0, good95 = 0, good90 = 0;
        std::string misses;
        for (uint32_t seed = kind.first; seed <= kind.last; ++seed) {
            TSceneRecipe recipe = kind.recipe;
            recipe.seed = seed;
            const TPageScene scene = MakePageScene(recipe);
            const double start = CpuMilliseconds();
            const auto found = DetectPage(scene.picture);
            milliseconds += CpuMilliseconds() - start;
            const double j = found ? Jaccard(found->corners, scene.corners) : 0;
            sum += j;
            ++scenes;
            good95 += j >= 0.95;
            good90 += j >= 0.90;
            if (j < 0.95) misses += " " + std::to_string(seed) + ":" + std::to_string(j).substr(0, 4);
        }
        std::printf("%-20s %2d scenes, mean Jaccard %.4f, %2d at >= 0.95, %2d at >= 0.90, %.0f ms a scene%s%s\n",
                    kind.name, scenes, sum / scenes, good95, good90, milliseconds / scenes,
                    misses.empty() ? "" : "; below 0.95 (seed:Jaccard):", misses.c_str());
        std::fflush(stdout);
    }
    return 0;
}
