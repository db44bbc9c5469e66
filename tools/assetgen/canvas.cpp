/*
 * Paints by testing points: each shape function returns a bounding box and a closure that says
 * whether a point is inside, and united, intersected and shifted wrap such closures into new ones.
 * Nothing touches the canvas until fill walks the box, counts the samples that hit and passes the
 * share to blend. Closures hold copies of their inputs, so a shape may outlive whatever it was
 * built from. Colours are kept straight, separate from alpha, which blend has to allow for.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

// Gives `from` at t = 0 and `to` at t = 1; t isn't clamped, so a value outside that range
// extrapolates.
Colour mix(Colour from, Colour to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t};
}

Canvas make_canvas(int width, int height) {
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(std::size_t(width) * height, Pixel{{0, 0, 0}, 0});
    return canvas;
}

// Replaces the pixels outright instead of blending. Rows beyond the canvas are skipped.
void fill_rows(Canvas& canvas, int top, int bottom, Colour colour) {
    for (int y = std::max(top, 0); y < std::min(bottom, canvas.height); ++y) {
        for (int x = 0; x < canvas.width; ++x) canvas.at(x, y) = {colour, 1};
    }
}

void blend(Canvas& canvas, int x, int y, Colour colour, float coverage) {
    // Besides clipping, this rejects zero coverage, which over a see-through pixel would make
    // alpha 0 and the division below invalid.
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || coverage <= 0) return;
    Pixel& p = canvas.at(x, y);
    // Half coverage over a half-opaque pixel gives alpha 0.75; the old colour still shows through
    // 0.25 of it, a weight of one third.
    const float alpha = coverage + p.alpha * (1 - coverage);
    // Straight (not premultiplied) colour: weigh the old colour by what still shows of it.
    const float oldWeight = p.alpha * (1 - coverage) / alpha;
    p.colour = mix(colour, p.colour, oldWeight);
    p.alpha = alpha;
}

// Only alpha is cleared. The old colour stays stored but has weight 0 in the next blend, so it
// can't tint what is painted there later.
void cut(Canvas& canvas, int left, int top, int right, int bottom) {
    for (int y = std::max(top, 0); y <= std::min(bottom, canvas.height - 1); ++y) {
        for (int x = std::max(left, 0); x <= std::min(right, canvas.width - 1); ++x)
            canvas.at(x, y).alpha = 0;
    }
}

// Scales the point so that the ellipse becomes a unit circle; both radii must be nonzero.
Shape ellipse(float cx, float cy, float rx, float ry) {
    return {cx - rx, cy - ry, cx + rx, cy + ry, [=](float x, float y) {
                const float u = (x - cx) / rx, v = (y - cy) / ry;
                return u * u + v * v <= 1;
            }};
}

Shape circle(float cx, float cy, float r) { return ellipse(cx, cy, r, r); }

// Comparing squared distances avoids a square root. Both rims belong to the ring.
Shape ring(float cx, float cy, float inner, float outer) {
    return {cx - outer, cy - outer, cx + outer, cy + outer, [=](float x, float y) {
                const float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                return d2 <= outer * outer && d2 >= inner * inner;
            }};
}

Shape capsule(float x0, float y0, float x1, float y1, float halfWidth) {
    return {std::min(x0, x1) - halfWidth, std::min(y0, y1) - halfWidth, std::max(x0, x1) + halfWidth,
            std::max(y0, y1) + halfWidth, [=](float x, float y) {
                const float dx = x1 - x0, dy = y1 - y0;
                const float length2 = dx * dx + dy * dy;
                // Position of the closest point along the segment, 0 to 1 after clamping, which
                // rounds the ends. From (0, 0) to (10, 0), the point (12, 0) gives 1.2, clamped to
                // 1, and lies 2 from the end. A segment of zero length becomes a circle.
                float t = length2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / length2 : 0;
                t = std::clamp(t, 0.0f, 1.0f);
                const float ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
                return ex * ex + ey * ey <= halfWidth * halfWidth;
            }};
}

Shape rounded_rect(float left, float top, float right, float bottom, float radius) {
    return {left, top, right, bottom, [=](float x, float y) {
                if (x < left || x > right || y < top || y > bottom) return false;
                // Measures from the nearest point of the rectangle inset by `radius`, which must
                // not exceed half the shorter side or the clamp limits cross. In a 10 by 10 box at
                // the origin with radius 3, (1, 1) is measured from (3, 3): 8 <= 9, inside.
                const float cx = std::clamp(x, left + radius, right - radius);
                const float cy = std::clamp(y, top + radius, bottom - radius);
                return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
            }};
}

Shape polygon(std::vector<std::pair<float, float>> corners) {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (auto [x, y] : corners) {
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x),
        bottom = std::max(bottom, y);
    }
    return {left, top, right, bottom, [corners](float x, float y) {
                bool in = false;  // even-odd crossing test
                for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
                    auto [xi, yi] = corners[i];
                    auto [xj, yj] = corners[j];
                    // The strict comparison on one side counts a shared corner once and skips
                    // level edges, so yj - yi is never zero here.
                    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
                }
                return in;
            }};
}

Shape united(std::vector<Shape> parts) {
    // An inside-out box that the first part replaces; with no parts it stays so and fill visits no
    // pixels.
    Shape all{1e9f, 1e9f, -1e9f, -1e9f, nullptr};
    for (const Shape& s : parts) {
        all.left = std::min(all.left, s.left), all.top = std::min(all.top, s.top);
        all.right = std::max(all.right, s.right), all.bottom = std::max(all.bottom, s.bottom);
    }
    all.inside = [parts](float x, float y) {
        for (const Shape& s : parts) {
            if (x >= s.left && x <= s.right && y >= s.top && y <= s.bottom && s.inside(x, y)) return true;
        }
        return false;
    };
    return all;
}

// Boxes that don't overlap leave left > right or top > bottom, and no point passes both tests.
Shape intersected(Shape a, Shape b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom),
            [a, b](float x, float y) { return a.inside(x, y) && b.inside(x, y); }};
}

Shape shifted(Shape shape, float dx, float dy) {
    auto inside = shape.inside;
    // The box moves forward while the query point moves back: with dx = 5, x = 12 asks the
    // original shape about 7.
    return {shape.left + dx, shape.top + dy, shape.right + dx, shape.bottom + dy,
            [inside, dx, dy](float x, float y) { return inside(x - dx, y - dy); }};
}

// Tests 16 points a pixel, at offsets 0.125, 0.375, 0.625 and 0.875 on each axis; 8 hits mean
// coverage 0.5. The paint is asked once, at the pixel's centre, and only if something hit.
void fill(Canvas& canvas, const Shape& shape, const Paint& paint) {
    constexpr int SAMPLES = 4;  // per axis
    const int x0 = std::max(0, int(std::floor(shape.left))), y0 = std::max(0, int(std::floor(shape.top)));
    const int x1 = std::min(canvas.width - 1, int(std::ceil(shape.right)));
    const int y1 = std::min(canvas.height - 1, int(std::ceil(shape.bottom)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < SAMPLES; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    hits += shape.inside(x + (sx + 0.5f) / SAMPLES, y + (sy + 0.5f) / SAMPLES);
                }
            }
            if (hits) blend(canvas, x, y, paint(x + 0.5f, y + 0.5f), float(hits) / (SAMPLES * SAMPLES));
        }
    }
}

void fill(Canvas& canvas, const Shape& shape, Colour colour) {
    fill(canvas, shape, [colour](float, float) { return colour; });
}
