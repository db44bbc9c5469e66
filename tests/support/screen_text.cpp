/*
 * Turns pixels into text by comparing 64-bit patterns. cell() packs an 8 x 8 square into one
 * number, glyph() holds that number for each font character, and read_text() looks for the equal
 * one. An Ink hides where the pixels come from, so the BITMAP overloads wrap their picture in a
 * lambda and pass it on. The glyph table is built at the first lookup, by drawing each character
 * onto a scratch picture.
 */
#include "screen_text.h"

#include <array>

namespace {

// A cell's ink, a bit a pixel.
unsigned long long cell(const Ink& ink, int x, int y) {
    unsigned long long bits = 0;
    for (int dy = 0; dy < 8; ++dy) {
        // Goes row by row, so the top-left pixel ends up in bit 63 and the bottom-right one in bit
        // 0.
        for (int dx = 0; dx < 8; ++dx) bits = bits << 1 | (ink(x + dx, y + dy) ? 1 : 0);
    }
    return bits;
}

bool same(BITMAP* picture, int x, int y, int colour) {
    const int c = getpixel(picture, x, y);
    return getr(c) == getr(colour) && getg(c) == getg(colour) && getb(c) == getb(colour);
}

// The printable characters of the font: ASCII, then Latin-1 (a name typed
// with a Brazilian keyboard), whose codes are also the characters' bytes in
// the game's file and name.
constexpr int kAsciiEnd = 127;
constexpr int kLatinStart = 161;
constexpr int kLatinEnd = 256;

unsigned long long glyph(int code) {
    static const std::array<unsigned long long, kLatinEnd> glyphs = [] {
        std::array<unsigned long long, kLatinEnd> ink{};
        BITMAP* pad = create_bitmap_ex(32, 8, 8);
        const int white = makecol32(255, 255, 255);
        for (int c = 33; c < kLatinEnd; ++c) {
            // Jumps over 127 to 160, whose slots stay 0.
            if (c == kAsciiEnd) c = kLatinStart;
            clear_to_color(pad, makecol32(0, 0, 0));
            char text[8] = {};
            // usetc() returns the bytes it wrote in the current text encoding, so the outer call
            // puts the terminator right behind the character.
            usetc(text + usetc(text, c), 0);
            textout_ex(pad, font, text, 0, 0, white, -1);
            ink[c] = cell([&](int x, int y) { return getpixel(pad, x, y) == white; }, 0, 0);
        }
        destroy_bitmap(pad);
        return ink;
    }();
    return glyphs[code];
}

}  // namespace

std::string read_text(const Ink& ink, int x, int y, int pitch, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // With a pitch of 10 from x = 230 the cells start at 230, 240 and 250, and the two columns
        // between them are not looked at.
        const unsigned long long shown = cell(ink, x + pitch * i, y);
        char match = shown == 0 ? ' ' : '?';
        for (int c = 33; shown != 0 && c < kAsciiEnd; ++c) {
            if (glyph(c) == shown) match = static_cast<char>(c);
        }
        for (int c = kLatinStart; match == '?' && c < kLatinEnd; ++c) {
            if (glyph(c) == shown) match = static_cast<char>(c);
        }
        text += match;
    }
    return text;
}

std::string read_text(BITMAP* picture, int x, int y, int pitch, int count, int colour) {
    return read_text([&](int px, int py) { return same(picture, px, py, colour); }, x, y, pitch, count);
}

int makecol_of(expected::Colour colour) { return makecol(colour.r, colour.g, colour.b); }

Ink ink_of(BITMAP* picture, expected::Colour colour) {
    // The colour is packed once, and the lambda keeps the bare pointer: the picture must outlive
    // the Ink.
    const int c = makecol_of(colour);
    return [picture, c](int x, int y) { return same(picture, x, y, c); };
}

bool has_ink(const Ink& ink, int left, int top, int width, int height) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            if (ink(x, y)) return true;
        }
    }
    return false;
}

bool has_colour(BITMAP* picture, int left, int top, int width, int height, int colour) {
    return has_ink([&](int x, int y) { return same(picture, x, y, colour); }, left, top, width, height);
}
