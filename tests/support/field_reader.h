// Reading the play field off a captured window: the heads-up display by its
// glyphs in the library's built-in font, and the balloons by where the
// picture differs from the sky.
#pragma once

#include <allegro.h>

#include <optional>
#include <string>
#include <vector>

#include "expected.h"
#include "harness.h"

struct Hud {
    int score = -1;  // -1: not on screen
    int lives = -1;
};

using Point = expected::Point;

// The sky picture of a game folder, as the game itself loads it.
class FieldReader {
public:
    explicit FieldReader(const e2e::GameDir& dir);
    ~FieldReader();
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    static Hud hud(const e2e::Image& image);
    // The top-left corners of the balloons shown, highest first, looking past
    // the crosshair whose top-left corner is at `pointer`.
    std::vector<Point> balloons(const e2e::Image& image, Point pointer) const;
    std::optional<Point> balloon(const e2e::Image& image, Point pointer) const;

private:
    BITMAP* sky_;
};

bool in_play(const e2e::Image& image);
