// Whether a window captured by the end-to-end harness shows one of the game's
// pictures, compared pixel for pixel with the picture as the game loads it.
#pragma once

#include <allegro.h>

#include <string>

#include "harness.h"

class ShownPicture {
public:
    // Loads `relative` from the game folder; starts the library when needed.
    ShownPicture(const e2e::GameDir& dir, const std::string& relative);
    ~ShownPicture();
    ShownPicture(const ShownPicture&) = delete;
    ShownPicture& operator=(const ShownPicture&) = delete;

    // Whether the image shows every third visible pixel of every third row of
    // the picture with its top-left corner at (x, y); the window rows from
    // `skipTop` to `skipBottom` are left out, where text is printed over it.
    // False when the picture could not be loaded.
    bool at(const e2e::Image& image, int x, int y, int skipTop = 0, int skipBottom = -1) const;

private:
    BITMAP* bitmap_;
};
