/*
 * Turns UTF-8 text into coverage masks with FreeType and blends them onto a canvas. A label starts
 * as the inked area of one rendered line; a widened copy of it becomes the outline, and drawing
 * lays the letters over that copy. One font face is shared by all calls, so text_mask sets its
 * size and transform anew each time. Fitting works by making real labels at falling sizes until
 * one is small enough.
 */
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

FT_Face font_face() {
    static FT_Library library = nullptr;
    static FT_Face face = nullptr;
    if (!face) {
        if (FT_Init_FreeType(&library) || FT_New_Face(library, ASSET_FONT, 0, &face)) {
            std::fprintf(stderr, "assetgen: cannot open the font %s\n", ASSET_FONT);
            std::exit(1);
        }
    }
    return face;
}

// The text must be well-formed, since the lead byte alone decides how many bytes are taken. For ã,
// 0xC3 0xA3, the lead keeps its low 5 bits, 3, and (3 << 6) | 0x23 gives 0xE3.
std::vector<char32_t> decode_utf8(const std::string& text) {
    std::vector<char32_t> codes;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = text[i];
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) code = (code << 6) | (text[i + k] & 0x3F);
        codes.push_back(code);
        i += extra + 1;
    }
    return codes;
}

// Trims the mask to the rows and columns that hold ink.
Mask cropped(const Mask& mask) {
    int left = mask.width, right = -1, top = mask.height, bottom = -1;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (mask.at(x, y) > 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    Mask out;
    // No pixel held ink, as with a text of blanks, so there is no rectangle to copy.
    if (right < 0) return out;
    out.width = right - left + 1;
    out.height = bottom - top + 1;
    out.baseline = mask.baseline - top;
    out.coverage.resize(std::size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) out.coverage[y * out.width + x] = mask.at(x + left, y + top);
    }
    return out;
}

}  // namespace

Mask text_mask(const std::string& utf8, int pixelSize, float condense) {
    FT_Face face = font_face();
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    // FreeType takes 16.16 fixed point, where 0x10000 is 1: only the widths are scaled, the
    // heights stay.
    FT_Matrix narrow{FT_Fixed(condense * 0x10000), 0, 0, 0x10000};
    FT_Set_Transform(face, &narrow, nullptr);
    const std::vector<char32_t> codes = decode_utf8(utf8);
    const int margin = pixelSize;  // room for overhanging glyphs
    const int ascent = int(face->size->metrics.ascender >> 6);
    const int descent = int(-face->size->metrics.descender >> 6);

    long advance = 0;  // in 26.6 units
    for (std::size_t i = 0; i < codes.size(); ++i) {
        FT_Load_Char(face, codes[i], FT_LOAD_DEFAULT);
        advance += face->glyph->advance.x;
    }
    Mask line;
    line.width = int(advance >> 6) + 2 * margin;
    line.height = ascent + descent + 2 * margin;
    line.baseline = margin + ascent;
    line.coverage.assign(std::size_t(line.width) * line.height, 0);

    long penX = long(margin) << 6;
    FT_UInt previous = 0;
    for (char32_t code : codes) {
        const FT_UInt glyph = FT_Get_Char_Index(face, code);
        if (previous && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kern);
            // The transform narrows glyphs and their advances but not the kerning, so it is scaled
            // by hand.
            penX += long(kern.x * condense);
        }
        FT_Load_Glyph(face, glyph, FT_LOAD_RENDER);
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int originX = int(penX >> 6) + slot->bitmap_left;
        const int originY = line.baseline - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = originX + int(col), y = originY + int(row);
                if (x < 0 || y < 0 || x >= line.width || y >= line.height) continue;
                float& c = line.coverage[y * line.width + x];
                // Neighbouring glyphs may overlap, so their coverage adds up, to full ink at most.
                c = std::min(1.0f, c + bitmap.buffer[row * bitmap.pitch + col] / 255.0f);
            }
        }
        penX += slot->advance.x;
        previous = glyph;
    }
    return cropped(line);
}

Mask dilated(const Mask& mask, int radius) {
    Mask out;
    out.width = mask.width + 2 * radius;
    out.height = mask.height + 2 * radius;
    out.baseline = mask.baseline + radius;
    out.coverage.assign(std::size_t(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            float best = 0;
            for (int dy = -radius - 1; dy <= radius + 1; ++dy) {
                for (int dx = -radius - 1; dx <= radius + 1; ++dx) {
                    // Soft disc edge keeps the outline's rim smooth.
                    const float reach =
                        std::clamp(radius + 0.5f - std::hypot(float(dx), float(dy)), 0.0f, 1.0f);
                    // With radius 2, ink 1 px away counts fully, 2 px away by half and 3 px away
                    // not at all. The coordinates run past the mask's edges, where at() has to
                    // answer with no ink.
                    best = std::max(best, reach * mask.at(x - radius + dx, y - radius + dy));
                }
            }
            out.coverage[y * out.width + x] = best;
        }
    }
    return out;
}

Label make_label(const std::string& utf8, const TextStyle& style) {
    Label label;
    label.fill = text_mask(utf8, style.size, style.condense);
    // Without an outline the fill stands in for it, so the outline's size can serve as the label's
    // size either way.
    label.outline = style.outlineWidth > 0 ? dilated(label.fill, style.outlineWidth) : label.fill;
    return label;
}

void draw_label(Canvas& canvas, const Label& label, const TextStyle& style, int x, int y) {
    // dilated adds the same rim on both sides, so half the difference is the fill's offset inside
    // the outline: 0 without one.
    const int inset = (label.outline.width - label.fill.width) / 2;
    for (int row = 0; row < label.outline.height; ++row) {
        for (int col = 0; col < label.outline.width; ++col) {
            // The outline goes down before the fill. At width 0 it is skipped, or its colour would
            // show through the letters' soft edges.
            if (style.outlineWidth > 0)
                blend(canvas, x + col, y + row, style.outline, label.outline.at(col, row));
            blend(canvas, x + col, y + row, style.fill, label.fill.at(col - inset, row - inset));
        }
    }
}

void draw_centred(Canvas& canvas, const std::string& utf8, const TextStyle& style, int centreX, int top) {
    const Label label = make_label(utf8, style);
    draw_label(canvas, label, style, centreX - label.width() / 2, top);
}

// Shrinks the style but does not enlarge it. The loop stops at size 6 without testing it, so a
// long text can still come back too wide.
TextStyle fitted(const std::string& utf8, TextStyle style, int maxWidth, int maxHeight) {
    for (; style.size > 6; --style.size) {
        const Label label = make_label(utf8, style);
        if (label.width() <= maxWidth && label.height() <= maxHeight) break;
    }
    return style;
}
