/*
 * Turns pixels back into text by comparing 8 x 8 cells with the font's own glyphs. read_text()
 * packs each cell into a 64-bit pattern and looks it up among patterns that glyph() obtained by
 * printing the characters on a small bitmap. Both sides go through cell(), so they share one bit
 * order.
 */
#include "screen_text.h"

#include <array>

namespace {

bool same(BITMAP* picture, int x, int y, int colour) {
    const int c = getpixel(picture, x, y);
    return getr(c) == getr(colour) && getg(c) == getg(colour) && getb(c) == getb(colour);
}

// Ink of one 8 x 8 cell, a bit a pixel.
unsigned long long cell(BITMAP* picture, int x, int y, int colour) {
    unsigned long long bits = 0;
    for (int dy = 0; dy < 8; ++dy) {
        // Each pixel shifts the earlier ones up, so the top left pixel ends in bit 63 and the
        // bottom right one in bit 0.
        for (int dx = 0; dx < 8; ++dx) bits = bits << 1 | (same(picture, x + dx, y + dy, colour) ? 1 : 0);
    }
    return bits;
}

unsigned long long glyph(char c) {
    // Built on the first call and then kept, so Allegro must be running by that time. Codes
    // outside 33 to 126 stay 0.
    static const std::array<unsigned long long, 128> glyphs = [] {
        std::array<unsigned long long, 128> ink{};
        BITMAP* pad = create_bitmap_ex(32, 8, 8);
        const int white = makecol(255, 255, 255);
        for (int code = 33; code < 127; ++code) {
            clear_to_color(pad, makecol(0, 0, 0));
            const char text[2] = {static_cast<char>(code), 0};
            textout_ex(pad, font, text, 0, 0, white, -1);
            ink[code] = cell(pad, 0, 0, white);
        }
        destroy_bitmap(pad);
        return ink;
    }();
    return glyphs[static_cast<unsigned char>(c)];
}

}  // namespace

std::string read_text(BITMAP* picture, int x, int y, int pitch, int count, int colour) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const unsigned long long ink = cell(picture, x + pitch * i, y, colour);
        char match = ink == 0 ? ' ' : '?';
        // The whole pattern must be equal: one extra or missing pixel of the colour gives '?'.
        for (char c = 33; ink != 0 && c < 127; ++c) {
            if (glyph(c) == ink) match = c;
        }
        text += match;
    }
    return text;
}

bool has_colour(BITMAP* picture, int left, int top, int width, int height, int colour) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            if (same(picture, x, y, colour)) return true;
        }
    }
    return false;
}
