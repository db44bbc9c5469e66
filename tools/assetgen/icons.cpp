// The desktop icon: a green balloon in the red crosshair, with real transparency, as PNGs.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "art.h"
#include "game_file.h"
#include "generator.h"

namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
    Bytes& out = *static_cast<Bytes*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + length);
}

void flush(png_structp) {}

// The canvas as the bytes of an RGBA PNG file.
Bytes png_bytes(const std::string& file, const Canvas& canvas) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "assetgen: cannot encode %s\n", file.c_str());
        std::exit(1);
    }
    png_set_write_fn(png, &out, append, flush);
    png_set_IHDR(png, info, canvas.width, canvas.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(canvas.width) * 4);
    auto byte = [](float v) { return png_byte(std::clamp(int(std::lround(v)), 0, 255)); };
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const Pixel& p = canvas.at(x, y);
            png_byte* q = &row[std::size_t(x) * 4];
            q[0] = byte(p.colour.r), q[1] = byte(p.colour.g), q[2] = byte(p.colour.b),
            q[3] = byte(p.alpha * 255);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

void write_icons(const std::string& iconDir) {
    for (int size : {48, 128, 256}) {
        const std::string n = std::to_string(size);
        const std::filesystem::path folder =
            std::filesystem::path(iconDir) / "hicolor" / (n + "x" + n) / "apps";
        make_folder(folder.string());
        Canvas canvas = make_canvas(size, size);
        const float scale = size / (balloon::HEIGHT + 4.0f);
        paint_balloon(canvas, (size - balloon::WIDTH * scale) / 2 - 8 * scale, 2 * scale, scale,
                      balloon::GREEN);
        paint_crosshair(canvas, size * 0.66f, size * 0.6f, scale * 0.9f);
        const std::string file = (folder / "tiro-ao-balao.png").string();
        write_file(file, png_bytes(file, canvas));
    }
}
