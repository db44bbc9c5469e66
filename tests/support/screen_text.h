// Reads text that the built-in 8 x 8 font printed onto a picture.
#pragma once

#include <allegro.h>

#include <functional>
#include <string>

// Whether the pixel at (x, y) holds the ink colour looked for.
using Ink = std::function<bool(int x, int y)>;

// The `count` characters printed at (x + pitch * i, y): each 8 x 8 cell is
// matched against the font's printable characters. A cell with no ink reads
// as ' ', one that matches no character as '?'. Needs the library started.
std::string read_text(const Ink& ink, int x, int y, int pitch, int count);
// The same on a picture, for text printed in `colour` (a makecol value).
std::string read_text(BITMAP* picture, int x, int y, int pitch, int count, int colour);

// Whether any pixel of the rectangle holds the colour.
bool has_colour(BITMAP* picture, int left, int top, int width, int height, int colour);
