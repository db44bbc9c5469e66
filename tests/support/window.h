// A window captured end to end (harness.h), read against what the tests
// expect (expected.h): its colours, its text and the menu's selection box.
#pragma once

#include <string>

#include "expected.h"
#include "harness.h"
#include "screen_text.h"

namespace expected {

inline bool operator==(const e2e::Rgb& shown, const Colour& colour) {
    return shown.r == colour.r && shown.g == colour.g && shown.b == colour.b;
}
inline bool operator!=(const e2e::Rgb& shown, const Colour& colour) { return !(shown == colour); }

}  // namespace expected

// The pixels of the image that hold `colour`.
Ink ink_of(const e2e::Image& image, expected::Colour colour);

// read_text() on the image: `count` characters from `at`, `pitch` pixels apart.
std::string read_text(const e2e::Image& image, expected::Point at, int count, expected::Colour colour,
                      int pitch = expected::FONT_CELL);

bool has_colour(const e2e::Image& image, int left, int top, int width, int height, expected::Colour colour);

// box_entry() on the image; -1 for an empty one.
int box_entry(const e2e::Image& image);

// The menu of the Linux build as a whole frame, not one being drawn: the box
// on New game, and New game, Records and Exit in their places. Empty when the
// Linux game showed none.
e2e::Image linux_menu();
