#include "field_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace {

constexpr e2e::Rgb kHudRed{180, 0, 0};
constexpr int kCell = 8;  // the built-in font is 8 x 8

void start_allegro() {
    static const bool started = [] {
        install_allegro(SYSTEM_NONE, &errno, std::atexit);
        set_color_depth(32);
        return true;
    }();
    (void)started;
}

// Which pixels of an 8 x 8 cell are ink, one bit each.
using CellMask = unsigned long long;

CellMask glyph(char c) {
    BITMAP* cell = create_bitmap(kCell, kCell);
    clear_to_color(cell, 0);
    const char text[2] = {c, 0};
    textout_ex(cell, font, text, 0, 0, makecol(255, 255, 255), -1);
    CellMask mask = 0;
    for (int i = 0; i < kCell * kCell; ++i) {
        if (getpixel(cell, i % kCell, i / kCell) != 0) mask |= 1ULL << i;
    }
    destroy_bitmap(cell);
    return mask;
}

CellMask shown(const e2e::Image& image, int x, int y) {
    CellMask mask = 0;
    for (int i = 0; i < kCell * kCell; ++i) {
        if (image.at(x + i % kCell, y + i / kCell) == kHudRed) mask |= 1ULL << i;
    }
    return mask;
}

// The number printed after `prefix` on the text row at y, or -1 when the row
// does not hold the prefix followed by digits.
int number_after(const e2e::Image& image, const std::string& prefix, int y) {
    start_allegro();
    int x = 0;
    for (char c : prefix) {
        if (shown(image, x, y) != glyph(c)) return -1;
        x += kCell;
    }
    int value = -1;
    for (; x + kCell <= image.width; x += kCell) {
        const CellMask cell = shown(image, x, y);
        int digit = -1;
        for (char d = '0'; d <= '9'; ++d) {
            if (cell == glyph(d)) digit = d - '0';
        }
        if (digit < 0) break;
        value = (value < 0 ? 0 : value * 10) + digit;
    }
    return value;
}

}  // namespace

FieldReader::FieldReader(const e2e::GameDir& dir) {
    start_allegro();
    sky_ = load_bitmap(dir.path("images/sky.bmp").c_str(), nullptr);
    if (!sky_) throw std::runtime_error("no sky picture in " + dir.root());
}

FieldReader::~FieldReader() { destroy_bitmap(sky_); }

Hud FieldReader::hud(const e2e::Image& image) {
    if (image.empty()) return {};
    return {number_after(image, "PONTUCAO: ", 10), number_after(image, "VIDA: ", 20)};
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
