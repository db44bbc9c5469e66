// The game's shared look: sky, clouds, balloons, titles and panels, used by
// every screen's pictures and by the desktop icon.
#pragma once

#include <string>

#include "canvas.h"
#include "shell/layout.h"
#include "text.h"

namespace tone {
inline constexpr Colour SKY_TOP = rgb(78, 158, 236);
inline constexpr Colour SKY_BOTTOM = rgb(186, 228, 255);
inline constexpr Colour SKY_MID = rgb(130, 192, 245);  // what sprites are mostly seen against
inline constexpr Colour CLOUD = rgb(255, 255, 255);
inline constexpr Colour CLOUD_SHADE = rgb(212, 230, 250);
inline constexpr Colour NAVY = rgb(22, 30, 78);
inline constexpr Colour PANEL = rgb(18, 22, 52);  // calm dark ground under the game's 8-px text
inline constexpr Colour PANEL_RIM = rgb(250, 250, 255);
inline constexpr Colour CREAM = rgb(255, 248, 222);
inline constexpr Colour GOLD = rgb(255, 212, 48);
inline constexpr Colour EMBER = rgb(206, 62, 26);
inline constexpr Colour BLACK = rgb(0, 0, 0);
}  // namespace tone

struct BalloonTones {
    Colour base, shade, rim;
};

namespace balloon {
inline constexpr BalloonTones GREY = {rgb(176, 182, 194), rgb(128, 134, 148), rgb(64, 68, 80)};
inline constexpr BalloonTones RED = {rgb(238, 48, 48), rgb(184, 22, 34), rgb(104, 10, 22)};
inline constexpr BalloonTones GREEN = {rgb(72, 204, 72), rgb(34, 150, 46), rgb(18, 86, 30)};
// At scale 1 the body fills the hit rectangle's extent (71 x 91) from the
// top-left corner; knot and string hang below.
inline constexpr int WIDTH = layout::HIT.right - layout::HIT.left + 1;
inline constexpr int BODY_HEIGHT = layout::HIT.bottom - layout::HIT.top + 1;
inline constexpr int HEIGHT = 130;
}  // namespace balloon

namespace crosshair {
// The hit test reads the crosshair picture's top-left corner c: a balloon at
// (x, y) is hit when c lies within layout::HIT of (x, y). With the aim point
// at (-HIT.left, -HIT.top) in the picture, a shot hits exactly when the aim
// point is on the balloon's body. The picture is centred on the aim point.
inline constexpr int AIM_X = -layout::HIT.left, AIM_Y = -layout::HIT.top;
inline constexpr int WIDTH = 2 * AIM_X + 1, HEIGHT = 2 * AIM_Y + 1;
}  // namespace crosshair

// A balloon whose picture's top-left corner is at (x, y).
void paint_balloon(Canvas& canvas, float x, float y, float scale, const BalloonTones& tones);
// The sight centred on (cx, cy); at scale 1 its arms span the whole 81 x 61 picture.
void paint_crosshair(Canvas& canvas, float cx, float cy, float scale);
void paint_cloud(Canvas& canvas, float x, float y, float scale);

// The flat-toned sky with sun and hills that every screen shares; clouds are
// laid per screen.
void paint_sky(Canvas& canvas);
// Its bands alone, from the top of the canvas to the bottom, for a picture of
// any size.
void paint_sky_bands(Canvas& canvas);

// Small white lettering outlined in navy, for hints on the sky.
inline const TextStyle HINT_STYLE{24, tone::CLOUD, tone::NAVY, 3};

// A big title in gold with an ember outline and a soft navy shadow, centred on x.
void draw_title(Canvas& canvas, const std::string& text, int size, int centreX, int top);
// A rounded dark panel with a light rim, for the game's own text.
void paint_panel(Canvas& canvas, int left, int top, int right, int bottom);
