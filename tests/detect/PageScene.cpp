#include "PageScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "picture/Codecs.h"

namespace imgrectify::testing {

namespace {

cv::Scalar RandomColor(cv::RNG& rng, int low, int high) {
    return cv::Scalar(rng.uniform(low, high), rng.uniform(low, high), rng.uniform(low, high));
}

// Fractal noise in [0, 1): random values at a few coarse grids, smoothly enlarged and summed.
cv::Mat SmoothNoise(cv::Size size, cv::RNG& rng, int coarsest, int octaves) {
    cv::Mat sum = cv::Mat::zeros(size, CV_32F);
    double weight = 1, total = 0;
    for (int o = 0, cells = coarsest; o < octaves; ++o, cells *= 2, weight /= 2) {
        cv::Mat grid(cells, cells * size.width / size.height + 1, CV_32F);
        rng.fill(grid, cv::RNG::UNIFORM, 0, 1);
        cv::Mat big;
        cv::resize(grid, big, size, 0, 0, cv::INTER_CUBIC);
        sum += weight * big;
        total += weight;
    }
    return sum / total;
}

// A busy desk: wood grain or fabric, clutter (papers, books, cables), long straight seams.
cv::Mat BusyDesk(cv::Size size, cv::RNG& rng) {
    const cv::Mat noise = SmoothNoise(size, rng, 4, 5);
    cv::Mat desk(size, CV_8UC3);
    const cv::Scalar a = RandomColor(rng, 40, 200), b = RandomColor(rng, 40, 200);
    const double stripes = rng.uniform(0.02, 0.2);
    const double tilt = rng.uniform(-0.5, 0.5);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const double n = noise.at<float>(y, x);
            const double t = 0.5 + 0.5 * std::sin((x + tilt * y) * stripes + 12 * n);
            for (int k = 0; k < 3; ++k) {
                desk.at<cv::Vec3b>(y, x)[k] = cv::saturate_cast<uint8_t>(a[k] + t * (b[k] - a[k]));
            }
        }
    }
    const int diagonal = static_cast<int>(std::hypot(size.width, size.height));
    for (int i = rng.uniform(6, 16); i > 0; --i) {
        const cv::Point c(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const cv::Size2f s(rng.uniform(20, size.width / 3), rng.uniform(20, size.height / 3));
        const cv::RotatedRect box(c, s, rng.uniform(0.f, 180.f));
        cv::Point2f p[4];
        box.points(p);
        std::vector<cv::Point> poly(p, p + 4);
        cv::fillConvexPoly(desk, poly, RandomColor(rng, 0, 256), cv::LINE_AA);
    }
    for (int i = rng.uniform(3, 8); i > 0; --i) {
        const double angle = rng.uniform(0.0, CV_PI);
        const cv::Point c(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const cv::Point d(static_cast<int>(diagonal * std::cos(angle)), static_cast<int>(diagonal * std::sin(angle)));
        cv::line(desk, c - d, c + d, RandomColor(rng, 0, 256), rng.uniform(1, 6), cv::LINE_AA);
    }
    return desk;
}

// A page of print: text lines, a picture, a heading; white paper or a dark card.
cv::Mat PrintedPage(cv::Size size, bool dark, cv::RNG& rng) {
    const cv::Scalar paper = dark ? RandomColor(rng, 15, 70) : RandomColor(rng, 225, 256);
    const cv::Scalar ink = dark ? cv::Scalar(230, 230, 230) : cv::Scalar(30, 30, 30);
    cv::Mat page(size, CV_8UC3, paper);
    const int margin = size.width / 10;
    int y = margin;
    const int picture = rng.uniform(0, 3);
    for (int line = 0; y < size.height - margin; ++line, y += size.height / 40) {
        if (line == picture * 10 + 3) {
            const cv::Rect box(margin, y, size.width - 2 * margin, size.height / 4);
            page(box & cv::Rect(0, 0, size.width, size.height - margin)) = RandomColor(rng, 0, 256);
            cv::circle(page, (box.tl() + box.br()) / 2, box.height / 3, RandomColor(rng, 0, 256), -1, cv::LINE_AA);
            y += box.height;
            continue;
        }
        for (int x = margin; x < size.width - margin;) {
            const int word = rng.uniform(size.width / 40, size.width / 8);
            cv::rectangle(page, cv::Rect(x, y, std::min(word, size.width - margin - x), size.height / 90 + 1), ink, -1);
            x += word + size.width / 60;
        }
    }
    return page;
}

// Corners of the page in the frame: about half to four fifths of it, turned, in perspective.
std::array<cv::Point2f, 4> PagePlacement(cv::Size frame, double aspect, cv::RNG& rng) {
    for (;;) {
        const double height = frame.height * rng.uniform(0.5, 0.85);
        const double width = std::min(height / aspect, 0.85 * frame.width);
        const double angle = rng.uniform(-0.5, 0.5);
        const cv::Point2d c(frame.width * rng.uniform(0.4, 0.6), frame.height * rng.uniform(0.4, 0.6));
        std::array<cv::Point2f, 4> q;
        const cv::Point2d half[4] = {{-width / 2, -height / 2}, {width / 2, -height / 2},
                                     {width / 2, height / 2}, {-width / 2, height / 2}};
        bool inside = true;
        for (int i = 0; i < 4; ++i) {
            const double jitter = 0.1 * std::min(width, height);
            const cv::Point2d p(half[i].x * std::cos(angle) - half[i].y * std::sin(angle) + rng.uniform(-jitter, jitter),
                                half[i].x * std::sin(angle) + half[i].y * std::cos(angle) + rng.uniform(-jitter, jitter));
            q[i] = cv::Point2f(c + p);
            inside = inside && q[i].x >= 2 && q[i].y >= 2 && q[i].x <= frame.width - 3 && q[i].y <= frame.height - 3;
        }
        if (inside) return q;
    }
}

// Corners of a quadrilateral of the given size in the frame, turned by angle about centre c, in
// a mild perspective.
std::array<cv::Point2f, 4> Placed(cv::Point2d c, double width, double height, double angle, double jitter,
                                  cv::RNG& rng) {
    std::array<cv::Point2f, 4> q;
    const cv::Point2d half[4] = {{-width / 2, -height / 2}, {width / 2, -height / 2},
                                 {width / 2, height / 2}, {-width / 2, height / 2}};
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d p(half[i].x * std::cos(angle) - half[i].y * std::sin(angle) + rng.uniform(-jitter, jitter),
                            half[i].x * std::sin(angle) + half[i].y * std::cos(angle) + rng.uniform(-jitter, jitter));
        q[i] = cv::Point2f(c + p);
    }
    return q;
}

// A page of a third to a half of the frame's height on one side, and the magazine's corners on
// the other: larger than the page, upright-ish, partly beyond the frame's edge or not.
std::pair<std::array<cv::Point2f, 4>, std::array<cv::Point2f, 4>> PageBesideMagazine(cv::Size frame, double aspect,
                                                                                      cv::RNG& rng) {
    const bool pageLeft = rng.uniform(0, 2) == 0;
    const double height = frame.height * rng.uniform(0.4, 0.55);
    const double width = height / aspect;
    const cv::Point2d pageCentre(frame.width * (pageLeft ? 0.28 : 0.72), frame.height * rng.uniform(0.45, 0.55));
    const auto page = Placed(pageCentre, width, height, rng.uniform(-0.25, 0.25), 0.06 * width, rng);
    const double magazineHeight = frame.height * rng.uniform(0.6, 0.75);
    const cv::Point2d magazineCentre(frame.width * (pageLeft ? 0.74 : 0.26), frame.height * rng.uniform(0.45, 0.55));
    const auto magazine = Placed(magazineCentre, magazineHeight * 0.75, magazineHeight, rng.uniform(-0.2, 0.2),
                                 0.04 * magazineHeight, rng);
    return {page, magazine};
}

// A glossy cover: a colourful photo over most of it and a title in large bright letters.
cv::Mat MagazineCover(cv::Size size, cv::RNG& rng) {
    const cv::Mat hue = SmoothNoise(size, rng, 3, 4), value = SmoothNoise(size, rng, 5, 4);
    cv::Mat hsv(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            hsv.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uint8_t>(180 * hue.at<float>(y, x)), 200,
                                                cv::saturate_cast<uint8_t>(40 + 215 * value.at<float>(y, x)));
        }
    }
    cv::Mat cover;
    cv::cvtColor(hsv, cover, cv::COLOR_HSV2BGR);
    const int letter = size.height / 12;
    for (int x = size.width / 12; x < size.width * 11 / 12; x += letter * 6 / 5) {
        cv::rectangle(cover, cv::Rect(x, size.height / 14, letter, letter), cv::Scalar(250, 250, 250), -1);
    }
    return cover;
}

// A pale wall, a little uneven, as behind a sheet held up in a room.
cv::Mat PaleWall(cv::Size size, cv::RNG& rng) {
    const cv::Scalar colour = RandomColor(rng, 150, 200);
    const cv::Mat shade = SmoothNoise(size, rng, 2, 3);
    cv::Mat wall(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const double f = 0.9 + 0.2 * shade.at<float>(y, x);
            for (int k = 0; k < 3; ++k) wall.at<cv::Vec3b>(y, x)[k] = cv::saturate_cast<uint8_t>(f * colour[k]);
        }
    }
    return wall;
}

// A window seen from the room by day, of glass much darker than the room: one even dark pane,
// faintly brighter to one side, in a light frame.
cv::Mat DarkPane(cv::Size size, cv::RNG& rng) {
    cv::Mat window(size, CV_8UC3, RandomColor(rng, 200, 240));
    const cv::Scalar glass = RandomColor(rng, 30, 70);
    const int border = size.width / 10;
    for (int y = border; y < size.height - border; ++y) {
        for (int x = border; x < size.width - border; ++x) {
            const double f = 1 + 0.15 * x / size.width;
            for (int k = 0; k < 3; ++k) window.at<cv::Vec3b>(y, x)[k] = cv::saturate_cast<uint8_t>(f * glass[k]);
        }
    }
    return window;
}

// Pens across two of the page's sides: long, thin, dark or coloured, each crossing its side
// near the middle at a steep angle.
void PensAcross(cv::Mat& scene, const std::array<cv::Point2f, 4>& page, cv::RNG& rng) {
    const int first = rng.uniform(0, 4);
    for (int side : {first, (first + 2) % 4}) {
        const cv::Point2f a = page[side], b = page[(side + 1) % 4];
        const cv::Point2f at = a + rng.uniform(0.3f, 0.7f) * (b - a);
        const cv::Point2f along = (b - a) / static_cast<float>(cv::norm(b - a));
        const cv::Point2f across(-along.y, along.x);
        const float length = 0.35f * static_cast<float>(cv::norm(b - a));
        const cv::Point2f d = across * std::cos(0.4f) + along * std::sin(0.4f);
        const cv::Scalar colour = rng.uniform(0, 2) ? cv::Scalar(30, 30, 30) : RandomColor(rng, 0, 200);
        cv::line(scene, at - d * length * 0.5f, at + d * length * 0.5f, colour,
                 std::max(3, scene.cols / 160), cv::LINE_AA);
    }
}

// Moves the page so that its left-most corner lies on the frame's left edge.
void TouchFrame(std::array<cv::Point2f, 4>& q) {
    const float left = std::min({q[0].x, q[1].x, q[2].x, q[3].x});
    for (cv::Point2f& p : q) p.x -= left;
}

void LightAndShadow(cv::Mat& scene, cv::RNG& rng) {
    cv::Mat light = 0.55 + 0.6 * SmoothNoise(scene.size(), rng, 2, 2);
    // A shadow: everything beyond a soft straight boundary, darker.
    const double angle = rng.uniform(0.0, 2 * CV_PI);
    const cv::Point2d c(scene.cols * rng.uniform(0.2, 0.8), scene.rows * rng.uniform(0.2, 0.8));
    const double depth = rng.uniform(0.2, 0.45), soft = rng.uniform(5.0, 40.0);
    for (int y = 0; y < scene.rows; ++y) {
        for (int x = 0; x < scene.cols; ++x) {
            const double s = ((x - c.x) * std::cos(angle) + (y - c.y) * std::sin(angle)) / soft;
            light.at<float>(y, x) *= static_cast<float>(1 - depth / (1 + std::exp(-s)));
        }
    }
    cv::Mat lit;
    cv::Mat light3;
    cv::merge(std::vector<cv::Mat>{light, light, light}, light3);
    scene.convertTo(lit, CV_32FC3);
    cv::multiply(lit, light3, lit);
    lit.convertTo(scene, CV_8UC3);
}

void CameraFaults(cv::Mat& scene, cv::RNG& rng) {
    cv::GaussianBlur(scene, scene, cv::Size(), rng.uniform(0.4, 1.6));
    cv::Mat grain(scene.size(), CV_16SC3);
    rng.fill(grain, cv::RNG::NORMAL, 0, rng.uniform(2.0, 8.0));
    cv::Mat noisy;
    scene.convertTo(noisy, CV_16SC3);
    noisy += grain;
    noisy.convertTo(scene, CV_8UC3);
}

// A sheet folded in half and opened again: the halves meet at a slight angle, so one catches
// less light, and the crease is a dark line with a bright rim.
void Fold(cv::Mat& page, cv::RNG& rng) {
    const int middle = page.rows / 2;
    cv::Mat lower = page.rowRange(middle, page.rows);
    lower.convertTo(lower, -1, rng.uniform(0.75, 0.9));
    cv::line(page, {0, middle}, {page.cols, middle}, cv::Scalar(90, 90, 90), 3, cv::LINE_AA);
    cv::line(page, {0, middle - 3}, {page.cols, middle - 3}, cv::Scalar(255, 255, 255), 2, cv::LINE_AA);
}

// Lays `image` onto the scene with its outer edges on `corners`: its coverage of each pixel is one
// inside, falling linearly to zero across the half pixel beyond its outer pixel centres on either
// side, so that its edge lies where the corners say.
void LayOnto(cv::Mat& scene, const cv::Mat& image, const std::array<cv::Point2f, 4>& corners) {
    const float right = image.cols - 0.5f, bottom = image.rows - 0.5f;
    const std::array<cv::Point2f, 4> source = {cv::Point2f(-0.5f, -0.5f), cv::Point2f(right, -0.5f),
                                               cv::Point2f(right, bottom), cv::Point2f(-0.5f, bottom)};
    const cv::Mat h = cv::getPerspectiveTransform(source.data(), corners.data());
    cv::Mat warped, cover;
    cv::warpPerspective(image, warped, h, scene.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    cv::warpPerspective(cv::Mat(image.size(), CV_8U, cv::Scalar(255)), cover, h, scene.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(0));
    for (int y = 0; y < scene.rows; ++y) {
        for (int x = 0; x < scene.cols; ++x) {
            const float a = cover.at<uint8_t>(y, x) / 255.f;
            cv::Vec3b& s = scene.at<cv::Vec3b>(y, x);
            const cv::Vec3b& p = warped.at<cv::Vec3b>(y, x);
            for (int k = 0; k < 3; ++k) s[k] = cv::saturate_cast<uint8_t>(s[k] + a * (p[k] - s[k]));
        }
    }
}

// Sheets under the page, each shifted and turned a little, of a slightly different white.
void StackUnder(cv::Mat& scene, const std::array<cv::Point2f, 4>& page, cv::RNG& rng) {
    const cv::Point2f centre = (page[0] + page[1] + page[2] + page[3]) / 4;
    const float side = static_cast<float>(cv::norm(page[1] - page[0]));
    for (int sheet = 2; sheet > 0; --sheet) {
        const float turn = rng.uniform(-0.04f, 0.04f) * sheet;
        const cv::Point2f shift(rng.uniform(-0.04f, 0.04f) * side * sheet, rng.uniform(-0.04f, 0.04f) * side * sheet);
        std::array<cv::Point2f, 4> under;
        for (int i = 0; i < 4; ++i) {
            const cv::Point2f r = page[i] - centre;
            under[i] = centre + shift + cv::Point2f(r.x * std::cos(turn) - r.y * std::sin(turn),
                                                    r.x * std::sin(turn) + r.y * std::cos(turn));
        }
        LayOnto(scene, cv::Mat(64, 64, CV_8UC3, RandomColor(rng, 200, 245)), under);
    }
}

// A bright window pane behind the page's top side, from a little below it up to the frame's
// top; the page before it is lit from behind, so that it is darker than the pane and lighter
// than the room below.
void WindowBehind(cv::Mat& scene, cv::Mat& page, const std::array<cv::Point2f, 4>& placed, cv::RNG& rng) {
    page.convertTo(page, -1, rng.uniform(0.6, 0.75));
    scene.convertTo(scene, -1, 0.5);
    const cv::Point2f down = 0.15f * ((placed[3] - placed[0]) + (placed[2] - placed[1])) / 2.f;
    const cv::Point2f a = placed[0] + down, b = placed[1] + down;
    const cv::Point2f along = (b - a) / static_cast<float>(cv::norm(b - a));
    const float reach = static_cast<float>(scene.cols + scene.rows);
    const std::vector<cv::Point> pane = {a - along * reach, b + along * reach, b + along * reach - cv::Point2f(0, reach),
                                         a - along * reach - cv::Point2f(0, reach)};
    cv::fillConvexPoly(scene, pane, RandomColor(rng, 240, 255), cv::LINE_AA);
}

TBitmap ToBitmap(const cv::Mat& bgr) {
    TBitmap picture(bgr.cols, bgr.rows, TPixelFormat::pf24bit);
    for (int y = 0; y < bgr.rows; ++y) std::copy_n(bgr.ptr<uint8_t>(y), 3 * bgr.cols, picture.ScanLine(y));
    return picture;
}

}  // namespace

TPageScene MakePageScene(const TSceneRecipe& recipe) {
    cv::RNG rng(recipe.seed * 7919u + 17);
    const cv::Size frame(recipe.width, recipe.height);
    cv::Mat scene = recipe.plainDesk ? cv::Mat(frame, CV_8UC3, cv::Scalar(90, 100, 110))
                    : recipe.darkPage ? cv::Mat(frame, CV_8UC3, RandomColor(rng, 190, 240))
                    : recipe.pane     ? PaleWall(frame, rng)
                                      : BusyDesk(frame, rng);
    const cv::Size pageSize(850, 1100 + rng.uniform(-250, 250));
    cv::Mat page = PrintedPage(pageSize, recipe.darkPage, rng);
    if (recipe.folded) Fold(page, rng);
    const double aspect = static_cast<double>(pageSize.height) / pageSize.width;
    std::array<cv::Point2f, 4> placed;
    if (recipe.magazine || recipe.pane) {
        const auto [pagePlace, besidePlace] = PageBesideMagazine(frame, aspect, rng);
        placed = pagePlace;
        const cv::Size beside(600, 800);
        LayOnto(scene, recipe.pane ? DarkPane(beside, rng) : MagazineCover(beside, rng), besidePlace);
    } else {
        placed = PagePlacement(frame, aspect, rng);
    }
    if (recipe.touchesFrame) TouchFrame(placed);
    if (recipe.stack) StackUnder(scene, placed, rng);
    if (recipe.window) WindowBehind(scene, page, placed, rng);
    LayOnto(scene, page, placed);
    if (recipe.pens) PensAcross(scene, placed, rng);
    if (!recipe.clean) {
        LightAndShadow(scene, rng);
        CameraFaults(scene, rng);
    }
    TPageScene result;
    result.picture = ToBitmap(scene);
    if (!recipe.clean) result.picture = ReadJpeg(WriteJpeg(result.picture));
    for (int i = 0; i < 4; ++i) result.corners[i] = {placed[i].x, placed[i].y};
    return result;
}

TBitmap NoiseScene(int width, int height, uint32_t seed) {
    cv::RNG rng(seed);
    cv::Mat noise(height, width, CV_8UC3);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
    return ToBitmap(noise);
}

TBitmap BlankWallScene(int width, int height, uint32_t seed) {
    cv::RNG rng(seed);
    cv::Mat wall(height, width, CV_8UC3, RandomColor(rng, 170, 230));
    LightAndShadow(wall, rng);
    CameraFaults(wall, rng);
    return ToBitmap(wall);
}

TPageScene ScannedPageScene(int width, int height, uint32_t seed) {
    cv::RNG rng(seed);
    cv::Mat scan(height, width, CV_8UC3, RandomColor(rng, 60, 120));
    const cv::Rect sheet(width / 20, height / 20, width * 3 / 4, height * 17 / 20);
    PrintedPage(sheet.size(), false, rng).copyTo(scan(sheet));
    CameraFaults(scan, rng);
    TPageScene result;
    result.picture = ReadJpeg(WriteJpeg(ToBitmap(scan)));
    const double x0 = sheet.x - 0.5, y0 = sheet.y - 0.5, x1 = sheet.br().x - 0.5, y1 = sheet.br().y - 0.5;
    result.corners = {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    return result;
}

TBitmap ScreenshotScene(int width, int height, uint32_t seed) {
    cv::RNG rng(seed);
    const int grey = rng.uniform(200, 240);
    cv::Mat screen(height, width, CV_8UC3, cv::Scalar(grey, grey, grey));
    const int bar = height / 12;
    screen.rowRange(0, bar).setTo(cv::Scalar(grey - 25, grey - 25, grey - 25));
    for (int i = 0; i < 3; ++i) {
        cv::circle(screen, {bar / 2 + i * bar, bar / 2}, bar / 4, RandomColor(rng, 60, 200), -1, cv::LINE_AA);
    }
    const cv::Rect panel(width / 25, bar + height / 30, width - 2 * (width / 25), height - bar - height / 30 - height / 12);
    cv::Mat photo(panel.size(), CV_8UC3, RandomColor(rng, 40, 80));
    for (int i = rng.uniform(12, 30); i > 0; --i) {
        const cv::Point at(rng.uniform(0, photo.cols), rng.uniform(0, photo.rows));
        const int level = rng.uniform(150, 230);
        cv::circle(photo, at, rng.uniform(photo.rows / 20, photo.rows / 10), cv::Scalar(level, level, level), -1, cv::LINE_AA);
    }
    CameraFaults(photo, rng);
    photo.copyTo(screen(panel));
    return ToBitmap(screen);
}

double Jaccard(const std::array<TPagePoint, 4>& a, const std::array<TPagePoint, 4>& b) {
    auto polygon = [](const std::array<TPagePoint, 4>& q) {
        std::vector<cv::Point2f> p;
        for (const TPagePoint& c : q) p.emplace_back(static_cast<float>(c.X), static_cast<float>(c.Y));
        if (cv::contourArea(p, true) < 0) std::reverse(p.begin(), p.end());
        return p;
    };
    const auto pa = polygon(a), pb = polygon(b);
    std::vector<cv::Point2f> overlap;
    const double common = cv::intersectConvexConvex(pa, pb, overlap, true);
    const double all = cv::contourArea(pa) + cv::contourArea(pb) - common;
    return all > 0 ? common / all : 0;
}

}  // namespace imgrectify::testing
