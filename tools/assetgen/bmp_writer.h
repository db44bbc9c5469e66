// Writes a canvas as the game reads its pictures: an 8-bit BMP, RLE-compressed,
// which Allegro loads several times faster than a true-colour one.
#pragma once

#include <string>

#include "canvas.h"

// Pixels less than half covered become the mask colour (magenta); the rest are
// laid over `backdrop`, the colour the picture will mostly be seen against, so
// that soft edges fade towards it and never towards magenta.
void write_bmp(const std::string& gameDir, const char* stored, const Canvas& canvas, Colour backdrop);

// An opaque canvas as a 24-bit uncompressed BMP file, the form every Windows
// program loads (the setup program's pages among them).
void write_true_colour_bmp(const std::string& path, const Canvas& canvas);
