// Reads text that the built-in 8 x 8 font printed onto a picture.
#pragma once

#include <allegro.h>

#include <string>

// The `count` characters printed in `colour` at (x + pitch * i, y): each cell is
// matched against the font's printable characters. A cell with no ink of that
// colour reads as ' ', one that matches no character as '?'.
std::string read_text(BITMAP* picture, int x, int y, int pitch, int count, int colour);

// Whether any pixel of the rectangle holds the colour.
bool has_colour(BITMAP* picture, int left, int top, int width, int height, int colour);
