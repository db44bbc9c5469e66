// The desktop icon: a green balloon in the red crosshair, with real
// transparency. PNGs for the Linux desktop, and the Windows icon file, which
// holds the same picture in the sizes Windows shows: 32-bit bitmaps up to
// 64 x 64, a PNG at 256 x 256, as Windows Vista and later read them.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "art.h"
#include "game_file.h"
#include "generator.h"

namespace {

Canvas icon_canvas(int size) {
    Canvas canvas = make_canvas(size, size);
    const float scale = size / (balloon::HEIGHT + 4.0f);
    paint_balloon(canvas, (size - balloon::WIDTH * scale) / 2 - 8 * scale, 2 * scale, scale, balloon::GREEN);
    paint_crosshair(canvas, size * 0.66f, size * 0.6f, scale * 0.9f);
    return canvas;
}

std::uint8_t byte(float v) { return std::uint8_t(std::clamp(int(std::lround(v)), 0, 255)); }

void append(png_structp png, png_bytep data, png_size_t length) {
    Bytes& out = *static_cast<Bytes*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + length);
}

void flush(png_structp) {}

// The canvas as the bytes of an RGBA PNG file.
Bytes png_bytes(const Canvas& canvas) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "assetgen: cannot encode an icon as PNG\n");
        std::exit(1);
    }
    png_set_write_fn(png, &out, append, flush);
    png_set_IHDR(png, info, canvas.width, canvas.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(canvas.width) * 4);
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

void put16(Bytes& out, unsigned v) { out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// An icon image as Windows stores a bitmap one: its header (twice the height,
// for the colour and mask halves), the BGRA rows bottom up, then the mask, one
// bit a pixel, set where the pixel is fully see-through, rows padded to 32 bits.
Bytes dib_bytes(const Canvas& canvas) {
    const int maskRow = (canvas.width + 31) / 32 * 4;
    Bytes out;
    put32(out, 40);
    put32(out, std::uint32_t(canvas.width));
    put32(out, std::uint32_t(canvas.height * 2));
    put16(out, 1);   // planes
    put16(out, 32);  // bits a pixel
    put32(out, 0);   // uncompressed
    put32(out, std::uint32_t(canvas.width * canvas.height * 4 + maskRow * canvas.height));
    for (int i = 0; i < 4; ++i) put32(out, 0);  // resolution and palette: none
    for (int y = canvas.height - 1; y >= 0; --y) {
        for (int x = 0; x < canvas.width; ++x) {
            const Pixel& p = canvas.at(x, y);
            out.insert(out.end(),
                       {byte(p.colour.b), byte(p.colour.g), byte(p.colour.r), byte(p.alpha * 255)});
        }
    }
    for (int y = canvas.height - 1; y >= 0; --y) {
        Bytes bits(std::size_t(maskRow), 0);
        for (int x = 0; x < canvas.width; ++x) {
            if (byte(canvas.at(x, y).alpha * 255) == 0)
                bits[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
        }
        out.insert(out.end(), bits.begin(), bits.end());
    }
    return out;
}

// The icon file: its header, one directory entry an image, then the images.
Bytes ico_bytes(const std::vector<int>& sizes) {
    std::vector<Bytes> images;
    for (int size : sizes)
        images.push_back(size >= 256 ? png_bytes(icon_canvas(size)) : dib_bytes(icon_canvas(size)));
    Bytes out;
    put16(out, 0);
    put16(out, 1);  // an icon, not a cursor
    put16(out, unsigned(sizes.size()));
    std::uint32_t offset = std::uint32_t(6 + 16 * sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::uint8_t side = std::uint8_t(sizes[i] >= 256 ? 0 : sizes[i]);  // 0 stands for 256
        out.insert(out.end(), {side, side, 0, 0});                               // no palette
        put16(out, 1);                                                           // planes
        put16(out, 32);                                                          // bits a pixel
        put32(out, std::uint32_t(images[i].size()));
        put32(out, offset);
        offset += std::uint32_t(images[i].size());
    }
    for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

}  // namespace

void write_icons(const std::string& iconDir) {
    for (int size : {48, 128, 256}) {
        const std::string n = std::to_string(size);
        const std::filesystem::path folder =
            std::filesystem::path(iconDir) / "hicolor" / (n + "x" + n) / "apps";
        make_folder(folder.string());
        write_file((folder / "tiro-ao-balao.png").string(), png_bytes(icon_canvas(size)));
    }
    write_file((std::filesystem::path(iconDir) / "tiro-ao-balao.ico").string(),
               ico_bytes({16, 24, 32, 48, 64, 256}));
}
