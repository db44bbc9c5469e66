// A floating-point RGBA drawing surface with anti-aliased shapes. Pictures are
// painted here and only turned into the game's masked, paletted form on output.
#pragma once

#include <functional>
#include <vector>

struct Colour {
    float r, g, b;  // 0 to 255
};

constexpr Colour rgb(int r, int g, int b) { return {float(r), float(g), float(b)}; }
Colour mix(Colour from, Colour to, float t);

struct Pixel {
    Colour colour;
    float alpha;  // 0 see-through to 1 opaque
};

struct Canvas {
    int width = 0, height = 0;
    std::vector<Pixel> pixels;
    Pixel& at(int x, int y) { return pixels[y * width + x]; }
    const Pixel& at(int x, int y) const { return pixels[y * width + x]; }
};

Canvas make_canvas(int width, int height);                           // fully see-through
void fill_rows(Canvas& canvas, int top, int bottom, Colour colour);  // opaque, rows top to bottom - 1
// Lays `colour` with the given coverage over the pixel (source over).
void blend(Canvas& canvas, int x, int y, Colour colour, float coverage);
// Makes the rectangle, corners inclusive, see-through again.
void cut(Canvas& canvas, int left, int top, int right, int bottom);

// A shape is a point test over a bounding box, in pixel units (pixel (x, y) spans x..x+1).
struct Shape {
    float left, top, right, bottom;
    std::function<bool(float x, float y)> inside;
};

Shape ellipse(float cx, float cy, float rx, float ry);
Shape circle(float cx, float cy, float r);
Shape ring(float cx, float cy, float inner, float outer);
Shape capsule(float x0, float y0, float x1, float y1, float halfWidth);
Shape rounded_rect(float left, float top, float right, float bottom, float radius);
Shape polygon(std::vector<std::pair<float, float>> corners);
Shape united(std::vector<Shape> parts);
Shape intersected(Shape a, Shape b);
Shape shifted(Shape shape, float dx, float dy);

using Paint = std::function<Colour(float x, float y)>;

// Supersampled fill: edges are blended by coverage.
void fill(Canvas& canvas, const Shape& shape, const Paint& paint);
void fill(Canvas& canvas, const Shape& shape, Colour colour);
