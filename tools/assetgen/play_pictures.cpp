// Play: the sky read every frame, the see-through mouse layer, the crosshair
// and the three balloons.
#include "art.h"
#include "bmp_writer.h"
#include "pictures.h"
#include "shell/catalogue.h"
#include "shell/layout.h"

namespace {

void write_crosshair(const std::string& gameDir) {
    Canvas canvas = make_canvas(crosshair::WIDTH, crosshair::HEIGHT);
    paint_crosshair(canvas, crosshair::AIM_X + 0.5f, crosshair::AIM_Y + 0.5f, 1);
    write_bmp(gameDir, path::CROSSHAIR, canvas, tone::SKY_MID);
}

void write_mouse_layer(const std::string& gameDir) {
    write_bmp(gameDir, path::MOUSE_LAYER, make_canvas(layout::SCREEN_WIDTH, layout::SCREEN_HEIGHT),
              tone::SKY_MID);
}

void write_sky(const std::string& gameDir) {
    Canvas canvas = make_canvas(layout::SCREEN_WIDTH, layout::SCREEN_HEIGHT);
    paint_sky(canvas);
    // A big cloud behind the score and lives at the top-left corner, so the
    // dark red text reads on white.
    paint_cloud(canvas, -50, -28, 1.7f);
    paint_cloud(canvas, 300, 70, 0.9f);
    paint_cloud(canvas, 530, 170, 0.7f);
    paint_cloud(canvas, 70, 230, 0.8f);
    paint_cloud(canvas, 590, 320, 1.0f);
    paint_cloud(canvas, 260, 380, 0.6f);
    write_bmp(gameDir, path::SKY, canvas, tone::SKY_MID);
}

void write_balloons(const std::string& gameDir) {
    struct Sprite {
        const char* file;
        const BalloonTones& tones;
    };
    for (const Sprite& s :
         {Sprite{path::BALLOON_GREY, balloon::GREY}, Sprite{path::BALLOON_RED, balloon::RED},
          Sprite{path::BALLOON_GREEN, balloon::GREEN}}) {
        Canvas canvas = make_canvas(balloon::WIDTH, balloon::HEIGHT);
        paint_balloon(canvas, 0, 0, 1, s.tones);
        write_bmp(gameDir, s.file, canvas, tone::SKY_MID);
    }
}

}  // namespace

void write_play_pictures(const std::string& gameDir) {
    write_crosshair(gameDir);
    write_mouse_layer(gameDir);
    write_sky(gameDir);
    write_balloons(gameDir);
}
