// Reads text that the built-in 8 x 8 font printed onto a picture, and finds
// colours on it.
#pragma once

#include <allegro.h>

#include <functional>
#include <string>

#include "expected.h"

// Whether the pixel at (x, y) holds the ink colour looked for.
using Ink = std::function<bool(int x, int y)>;

// The colour in the screen's format, for the memory-screen tests.
int makecol_of(expected::Colour colour);
// The pixels of a picture that hold `colour`, compared channel by channel.
Ink ink_of(BITMAP* picture, expected::Colour colour);

// The `count` characters printed at (x + pitch * i, y): each 8 x 8 cell is
// matched against the font's printable characters, ASCII first, then Latin-1
// (read as its one byte, as the game stores it). A cell with no ink reads as
// ' ', one that matches no character as '?'. Needs the library started.
std::string read_text(const Ink& ink, int x, int y, int pitch, int count);
// The same on a picture, for text printed in `colour` (a makecol value).
std::string read_text(BITMAP* picture, int x, int y, int pitch, int count, int colour);

// Whether any pixel of the rectangle holds the ink, or the colour.
bool has_ink(const Ink& ink, int left, int top, int width, int height);
bool has_colour(BITMAP* picture, int left, int top, int width, int height, int colour);
