// Picture text: UTF-8 lines rasterised from the game's font with FreeType.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

// Coverage of a line of text, cropped to its ink.
struct Mask {
    int width = 0, height = 0;
    int baseline = 0;  // row of the baseline, counted from the mask's top
    std::vector<float> coverage;
    float at(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : coverage[y * width + x];
    }
};

// `condense` below 1 narrows the letters, keeping their height.
Mask text_mask(const std::string& utf8, int pixelSize, float condense = 1);
// The mask grown by `radius` pixels on every side, for outlines.
Mask dilated(const Mask& mask, int radius);

struct TextStyle {
    int size;  // font pixel size
    Colour fill;
    Colour outline;
    int outlineWidth;  // 0 for none
    float condense = 1;
};

// A line ready to be drawn: its outline (or fill) extent gives the size.
struct Label {
    Mask fill, outline;
    int width() const { return outline.width; }
    int height() const { return outline.height; }
    int baseline() const { return outline.baseline; }
};

Label make_label(const std::string& utf8, const TextStyle& style);
// Draws the label with its outer top-left corner at (x, y).
void draw_label(Canvas& canvas, const Label& label, const TextStyle& style, int x, int y);
// Draws a line with its outer top edge at `top`, centred on x = centreX.
void draw_centred(Canvas& canvas, const std::string& utf8, const TextStyle& style, int centreX, int top);
// The largest size, up to `style.size`, at which the label fits the given box.
TextStyle fitted(const std::string& utf8, TextStyle style, int maxWidth, int maxHeight);
