/*
 * Paints the game's pictures by filling simple shapes one over another. Order carries the design:
 * outlines and shades go down first, and smaller or shifted shapes then cover all but an edge of
 * them. y grows downwards, and the balloon, crosshair and cloud multiply their measures by the
 * scale `s`, while sky and panels work in plain pixels. No state is kept between calls; the canvas
 * alone holds the result.
 */
#include "art.h"

#include <algorithm>
#include <cmath>

namespace {

// An egg: a little narrower towards the knot.
Shape balloon_body(float cx, float cy, float rx, float ry) {
    // The four numbers are the box around the shape, the lambda the test for a point inside it. v
    // runs from -1 at the top to 1 at the bottom, and only its positive half narrows the width:
    // halfway down the lower part the factor is 1 - 0.12 * 0.5 = 0.94.
    return {cx - rx, cy - ry, cx + rx, cy + ry, [=](float x, float y) {
                const float v = (y - cy) / ry;
                const float u = (x - cx) / (rx * (1 - 0.12f * std::clamp(v, 0.0f, 1.0f)));
                return u * u + v * v <= 1;
            }};
}

}  // namespace

void paint_balloon(Canvas& canvas, float x, float y, float s, const BalloonTones& tones) {
    const float cx = x + balloon::WIDTH * s / 2, cy = y + balloon::BODY_HEIGHT * s / 2;
    const float rx = balloon::WIDTH * s / 2, ry = balloon::BODY_HEIGHT * s / 2;
    const float bottom = y + balloon::BODY_HEIGHT * s;

    // String first, so the knot covers its top.
    std::vector<Shape> string;
    // Stopping 1.5 short of HEIGHT leaves room for the last capsule's rounded end: at scale 1 it
    // reaches 128.5 + 0.9 = 129.4 of 130.
    const float stringTop = bottom + 4 * s, stringBottom = y + (balloon::HEIGHT - 1.5f) * s;
    float px = cx, py = stringTop;
    for (int i = 1; i <= 16; ++i) {
        // 6.2832 is a full turn, so the string swings once to each side and ends back under the
        // centre. Each capsule starts where the last one ended, which leaves no gaps.
        const float t = i / 16.0f;
        const float nx = cx + 3.5f * s * std::sin(t * 6.2832f),
                    ny = stringTop + t * (stringBottom - stringTop);
        string.push_back(capsule(px, py, nx, ny, 0.9f * s));
        px = nx, py = ny;
    }
    fill(canvas, united(string), rgb(70, 70, 84));
    // The tip reaches 4 units up into the body, which is painted afterwards and hides it, so knot
    // and body join without a gap.
    fill(canvas,
         polygon({{cx - 5.5f * s, bottom + 6 * s}, {cx + 5.5f * s, bottom + 6 * s}, {cx, bottom - 4 * s}}),
         tones.rim);

    const Shape body = balloon_body(cx, cy, rx, ry);
    const float rim = 2.2f * s;
    // Same centre with both radii 2.2 units smaller: what stays uncovered of the full body is the
    // dark rim.
    const Shape inner = balloon_body(cx, cy, rx - rim, ry - rim);
    fill(canvas, body, tones.rim);
    fill(canvas, inner, tones.shade);
    // The lit part is the body seen from up-left: the shade stays as a crescent low right.
    fill(canvas, intersected(inner, balloon_body(cx - 7 * s, cy - 8 * s, rx - rim, ry - rim)), tones.base);
    const Colour shine = mix(tones.base, rgb(255, 255, 255), 0.85f);
    fill(canvas, intersected(inner, ellipse(cx - 13 * s, cy - 19 * s, 7 * s, 12 * s)), shine);
    fill(canvas, circle(cx - 4 * s, cy - 31 * s, 3 * s), shine);
}

void paint_crosshair(Canvas& canvas, float cx, float cy, float s) {
    // At scale 1 the arms reach 39.5 and 29.5 from the centre of the 81 x 61 picture. They start 9
    // away from it, which leaves the dot standing free.
    const float gap = 9 * s, reachX = (crosshair::WIDTH / 2.0f - 1) * s,
                reachY = (crosshair::HEIGHT / 2.0f - 1) * s;
    auto arms = [&](float halfWidth) {
        return united({capsule(cx - reachX, cy, cx - gap, cy, halfWidth),
                       capsule(cx + gap, cy, cx + reachX, cy, halfWidth),
                       capsule(cx, cy - reachY, cx, cy - gap, halfWidth),
                       capsule(cx, cy + gap, cx, cy + reachY, halfWidth)});
    };
    const Colour dark = rgb(34, 20, 44), red = rgb(240, 34, 34);
    // The dark shapes come first, each 1.3 units larger on every side than its bright twin below
    // (2.6 and 1.3, 14 and 15.3, 22.5 and 21.2, 3.6 and 2.3), so an even outline remains.
    fill(canvas, arms(2.6f * s), dark);
    fill(canvas, ring(cx, cy, 14 * s, 22.5f * s), dark);
    fill(canvas, circle(cx, cy, 3.6f * s), dark);
    fill(canvas, arms(1.3f * s), rgb(255, 255, 255));
    fill(canvas, ring(cx, cy, 15.3f * s, 21.2f * s), red);
    fill(canvas, circle(cx, cy, 2.3f * s), red);
}

void paint_cloud(Canvas& canvas, float x, float y, float s) {
    const Shape cloud =
        united({circle(x + 30 * s, y + 34 * s, 22 * s), circle(x + 62 * s, y + 24 * s, 26 * s),
                circle(x + 96 * s, y + 32 * s, 21 * s), circle(x + 120 * s, y + 42 * s, 14 * s),
                rounded_rect(x + 8 * s, y + 34 * s, x + 134 * s, y + 56 * s, 11 * s)});
    fill(canvas, cloud, tone::CLOUD_SHADE);
    // The white part is where the cloud overlaps itself moved up by 5 units; the shade stays
    // visible along the undersides.
    fill(canvas, intersected(cloud, shifted(cloud, 0, -5 * s)), tone::CLOUD);
}

void paint_sky_bands(Canvas& canvas) {
    constexpr int BANDS = 30;  // flat bands: a cartoon sky, and long runs for the RLE coding
    for (int band = 0; band < BANDS; ++band) {
        // Multiplying before dividing makes each band start where the last ended, and the final
        // one end at the canvas height. A height of 100 gives 0-3, 3-6, 6-10 and so on.
        const int top = canvas.height * band / BANDS, bottom = canvas.height * (band + 1) / BANDS;
        // Dividing by BANDS - 1 lets the last band reach SKY_BOTTOM exactly.
        fill_rows(canvas, top, bottom, mix(tone::SKY_TOP, tone::SKY_BOTTOM, band / float(BANDS - 1)));
    }
}

void paint_sky(Canvas& canvas) {
    paint_sky_bands(canvas);
    // Sun, top right
    std::vector<Shape> rays;
    for (int i = 0; i < 12; ++i) {
        // Twelve rays, 30 degrees apart. They begin at radius 48, less 4 for the rounded end, so a
        // ring of sky shows around the disc of radius 40.
        const float a = i * 3.14159f / 6;
        rays.push_back(capsule(722 + 48 * std::cos(a), 72 + 48 * std::sin(a), 722 + 62 * std::cos(a),
                               72 + 62 * std::sin(a), 4));
    }
    fill(canvas, united(rays), rgb(255, 226, 90));
    fill(canvas, circle(722, 72, 40), rgb(250, 176, 40));
    fill(canvas, circle(722, 72, 36), rgb(255, 222, 64));
    fill(canvas, circle(710, 60, 12), rgb(255, 242, 150));
    // Hills along the bottom edge
    fill(canvas, united({ellipse(140, 640, 260, 90), ellipse(620, 650, 300, 95)}), rgb(124, 208, 108));
    fill(canvas, united({ellipse(380, 660, 320, 78), ellipse(-40, 650, 160, 70), ellipse(860, 640, 150, 74)}),
         rgb(78, 178, 82));
}

void draw_title(Canvas& canvas, const std::string& text, int size, int centreX, int top) {
    // The outline grows with the lettering but never falls below 3: size 56 gives 4, size 28 still
    // 3.
    const TextStyle style{size, tone::GOLD, tone::EMBER, std::max(3, size / 14)};
    const Label label = make_label(text, style);
    const int x = centreX - label.width() / 2;
    for (int row = 0; row < label.height(); ++row) {
        for (int col = 0; col < label.width(); ++col) {
            // The shadow reuses the outline's coverage, moved 4 right and 5 down at 45 percent. It
            // must come before draw_label, whose lettering goes on top.
            blend(canvas, x + col + 4, top + row + 5, tone::NAVY, 0.45f * label.outline.at(col, row));
        }
    }
    draw_label(canvas, label, style, x, top);
}

void paint_panel(Canvas& canvas, int left, int top, int right, int bottom) {
    // The rim lies 4 pixels outside the given rectangle, so callers leave room for it. Its radius
    // is larger by the same 4, which keeps the border even around the corners.
    fill(canvas, rounded_rect(left - 4, top - 4, right + 4, bottom + 4, 16), tone::PANEL_RIM);
    fill(canvas, rounded_rect(left, top, right, bottom, 12), tone::PANEL);
}
