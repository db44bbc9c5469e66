#include "field_reader.h"

#include <algorithm>
#include <stdexcept>

#include "headless.h"
#include "window.h"

namespace {

// The number printed after `prefix` on the text row at `at`, or -1 when the
// row does not hold the prefix followed by digits.
int number_after(const e2e::Image& image, const std::string& prefix, Point at) {
    const std::string row =
        read_text(image, at, (image.width - at.x) / expected::FONT_CELL, expected::HUD_RED);
    if (row.compare(0, prefix.size(), prefix) != 0) return -1;
    std::size_t end = prefix.size();
    while (end < row.size() && row[end] >= '0' && row[end] <= '9') ++end;
    if (end == prefix.size()) return -1;
    return std::stoi(row.substr(prefix.size(), end - prefix.size()));
}

}  // namespace

FieldReader::FieldReader(const e2e::GameDir& dir) {
    start_headless_allegro();
    sky_ = load_bitmap(dir.path("images/sky.bmp").c_str(), nullptr);
    if (!sky_) throw std::runtime_error("no sky picture in " + dir.root());
}

FieldReader::~FieldReader() { destroy_bitmap(sky_); }

Hud FieldReader::hud(const e2e::Image& image) {
    if (image.empty()) return {};
    return {number_after(image, expected::SCORE_LABEL, expected::SCORE_AT),
            number_after(image, expected::LIVES_LABEL, expected::LIVES_AT)};
}

bool in_play(const e2e::Image& image) {
    const Hud h = FieldReader::hud(image);
    return h.score >= 0 && h.lives >= 0;
}

std::vector<Point> FieldReader::balloons(const e2e::Image& image, Point pointer) const {
    std::vector<Point> found;
    if (image.empty()) return found;
    auto inside = [](int x, int y, int left, int top, int width, int height) {
        return x >= left && x < left + width && y >= top && y < top + height;
    };
    auto differs = [&](int x, int y) {
        if (inside(x, y, pointer.x - 2, pointer.y - 2, 86, 66)) return false;
        for (const Point& p : found) {  // a balloon found already, its string included
            if (inside(x, y, p.x - 4, p.y - 4, 80, 140)) return false;
        }
        const int sky = getpixel(sky_, x, y);
        const e2e::Rgb at = image.at(x, y);
        return at.r != getr32(sky) || at.g != getg32(sky) || at.b != getb32(sky);
    };
    // Below the heads-up display, above the last rows where a balloon barely shows.
    for (int y = 32; y < 560; ++y) {
        for (int x = 0; x < 800; ++x) {
            if (!differs(x, y)) continue;
            // The body's left edge: the leftmost differing pixel of its upper rows.
            int left = x;
            for (int by = y; by < y + 45 && by < 600; ++by) {
                for (int bx = std::max(0, x - 40); bx < x; ++bx) {
                    if (differs(bx, by)) left = std::min(left, bx);
                }
            }
            found.push_back({left, y});
        }
    }
    return found;
}

std::optional<Point> FieldReader::balloon(const e2e::Image& image, Point pointer) const {
    const std::vector<Point> all = balloons(image, pointer);
    if (all.empty()) return std::nullopt;
    return all.front();
}
