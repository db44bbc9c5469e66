// The Windows setup program's pictures, in the game's own look: the tall one
// beside its welcome and finish pages (164 x 314, the size those pages give
// it), with the sky, the rising balloons and the title; and the header of its
// other pages (150 x 57).
#include <filesystem>

#include "art.h"
#include "bmp_writer.h"
#include "generator.h"

namespace {

const Colour HILL_FAR = rgb(124, 208, 108), HILL_NEAR = rgb(78, 178, 82);

Canvas welcome_picture() {
    Canvas canvas = make_canvas(setup::WELCOME_WIDTH, setup::WELCOME_HEIGHT);
    paint_sky_bands(canvas);
    paint_cloud(canvas, -14, 118, 0.5f);
    paint_cloud(canvas, 96, 150, 0.42f);
    fill(canvas, united({ellipse(20, 318, 90, 34), ellipse(150, 322, 80, 36)}), HILL_FAR);
    fill(canvas, ellipse(84, 332, 110, 30), HILL_NEAR);
    draw_title(canvas, "Tiro ao", 40, 82, 16);
    draw_title(canvas, "Balão", 48, 82, 60);
    paint_balloon(canvas, 14, 146, 0.72f, balloon::RED);
    paint_balloon(canvas, 98, 178, 0.6f, balloon::GREEN);
    paint_balloon(canvas, 58, 226, 0.46f, balloon::GREY);
    paint_crosshair(canvas, 120, 196, 0.5f);
    return canvas;
}

Canvas header_picture() {
    Canvas canvas = make_canvas(setup::HEADER_WIDTH, setup::HEADER_HEIGHT);
    paint_sky_bands(canvas);
    paint_balloon(canvas, 6, 4, 0.34f, balloon::RED);
    paint_balloon(canvas, 124, 12, 0.26f, balloon::GREEN);
    draw_title(canvas, "Tiro ao", 20, 74, 3);
    draw_title(canvas, "Balão", 24, 74, 24);
    return canvas;
}

}  // namespace

void write_setup_pictures(const std::string& iconDir) {
    const std::filesystem::path folder(iconDir);
    write_true_colour_bmp((folder / setup::WELCOME_FILE).string(), welcome_picture());
    write_true_colour_bmp((folder / setup::HEADER_FILE).string(), header_picture());
}
