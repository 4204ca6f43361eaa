// measure-detection LIST: runs page detection over labelled photos and prints, per photo and per
// group, how well the found outline matches the labelled one.
// LIST has one photo a line: GROUP FILE CORNERS, CORNERS being "x1,y1,x2,y2,x3,y3,x4,y4" (picture
// pixels, top-left first, clockwise) or "none" for a photo without a page. Relative FILEs are
// read from LIST's folder; '#' starts a comment.
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PageScene.h"
#include "detect/DetectPage.h"
#include "detect/DetectionReport.h"
#include "picture/PictureFiles.h"
#include "picture/ReducedPicture.h"

namespace {

using namespace imgrectify;

struct TEntry {
    std::string group, file;
    std::optional<std::array<TPagePoint, 4>> corners;
};

std::optional<std::array<TPagePoint, 4>> ParseCorners(const std::string& text) {
    if (text == "none") return std::nullopt;
    std::array<double, 8> v{};
    if (std::sscanf(text.c_str(), "%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                    &v[6], &v[7]) != 8) {
        throw std::runtime_error("corners must be eight numbers or none: " + text);
    }
    return std::array<TPagePoint, 4>{{{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}}};
}

std::vector<TEntry> ReadList(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    const std::string folder = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
    std::vector<TEntry> entries;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        TEntry e;
        std::string corners;
        if (!(fields >> e.group >> e.file >> corners)) continue;
        if (e.file[0] != '/') e.file = folder + "/" + e.file;
        e.corners = ParseCorners(corners);
        entries.push_back(e);
    }
    return entries;
}

// Processor time, not wall time: measurements run beside other work.
double CpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::string CornerText(const std::optional<TPageOutline>& found) {
    if (!found) return "none";
    std::string text;
    char number[32];
    for (const TPagePoint& p : found->corners) {
        std::snprintf(number, sizeof number, "%s%.1f,%.1f", text.empty() ? "" : ",", p.X, p.Y);
        text += number;
    }
    return text;
}

struct TGroup {
    int photos = 0, good90 = 0, good95 = 0, rejected = 0;
    double jaccardSum = 0, milliseconds = 0;
    double highestTurnedDown = 0;  // the best confidence among pictures without a page found
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: measure-detection LIST\n");
        return 2;
    }
    try {
        std::map<std::string, TGroup> groups;
        TGroup sheets;  // every photo with a page, whatever its group
        for (const TEntry& e : ReadList(argv[1])) {
            const double start = CpuMilliseconds();
            const TReducedPicture file = LoadReducedPicture(e.file, kDetectionLongSide);
            TDetectionReport report;
            auto found = DetectPage(file.picture, report);
            const double ms = CpuMilliseconds() - start;
            if (found) {
                for (TPagePoint& c : found->corners) {
                    c.X = (c.X + 0.5) * file.reduction - 0.5;
                    c.Y = (c.Y + 0.5) * file.reduction - 0.5;
                }
            }
            TGroup& g = groups[e.group];
            ++g.photos;
            g.milliseconds += ms;
            const double confidence = found ? found->confidence : report.best ? report.best->confidence : 0;
            if (e.corners) {
                const double j = found ? testing::Jaccard(found->corners, *e.corners) : 0;
                g.jaccardSum += j;
                g.good90 += j >= 0.90;
                g.good95 += j >= 0.95;
                ++sheets.photos;
                sheets.jaccardSum += j;
                sheets.good90 += j >= 0.90;
                sheets.good95 += j >= 0.95;
                std::printf("%-10s %-48s Jaccard %.3f  confidence %.2f  %6.0f ms  %s\n", e.group.c_str(),
                            e.file.substr(e.file.rfind('/') + 1).c_str(), j, confidence, ms, CornerText(found).c_str());
            } else {
                g.rejected += !found;
                if (!found) g.highestTurnedDown = std::max(g.highestTurnedDown, confidence);
                std::printf("%-10s %-48s %s  confidence %.2f  %6.0f ms  %s\n", e.group.c_str(),
                            e.file.substr(e.file.rfind('/') + 1).c_str(), found ? "PAGE FOUND   " : "no page found",
                            confidence, ms, CornerText(found).c_str());
            }
        }
        std::printf("\n");
        for (const auto& [name, g] : groups) {
            if (g.rejected > 0 || g.jaccardSum == 0) {
                std::printf("%-10s %3d photos, %d say no page found (%.0f%%, best outline turned down %.2f), %.0f ms a photo\n",
                            name.c_str(), g.photos, g.rejected, 100.0 * g.rejected / g.photos, g.highestTurnedDown,
                            g.milliseconds / g.photos);
            } else {
                std::printf("%-10s %3d photos, mean Jaccard %.3f, %.0f%% at >= 0.90, %.0f%% at >= 0.95, %.0f ms a photo\n",
                            name.c_str(), g.photos, g.jaccardSum / g.photos, 100.0 * g.good90 / g.photos,
                            100.0 * g.good95 / g.photos, g.milliseconds / g.photos);
            }
        }
        if (sheets.photos > 0) {
            std::printf("all sheets %3d photos, mean Jaccard %.3f, %.0f%% at >= 0.90, %.0f%% at >= 0.95\n", sheets.photos,
                        sheets.jaccardSum / sheets.photos, 100.0 * sheets.good90 / sheets.photos,
                        100.0 * sheets.good95 / sheets.photos);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "measure-detection: %s\n", e.what());
        return 1;
    }
}
