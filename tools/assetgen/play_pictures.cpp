// Play: the sky read every frame, the see-through mouse layer, the crosshair
// and the three balloons.
#include "art.h"
#include "bmp_writer.h"
#include "pictures.h"
#include "shell/catalogue.h"

namespace {

// The hit test takes the crosshair picture's top-left corner, and a balloon is
// hit from 40 px left of it to 30 px right and from 30 px above to 60 px below:
// with the aim point at (40, 30) that is exactly the balloon's 71 x 91 body.
constexpr int CROSSHAIR_WIDTH = 81, CROSSHAIR_HEIGHT = 61;
constexpr float AIM_X = 40.5f, AIM_Y = 30.5f;  // centre of pixel (40, 30)

void write_crosshair(const std::string& gameDir) {
    Canvas canvas = make_canvas(CROSSHAIR_WIDTH, CROSSHAIR_HEIGHT);
    const float gap = 9;
    auto arms = [&](float halfWidth) {
        return united({capsule(1.5f, AIM_Y, AIM_X - gap, AIM_Y, halfWidth),
                       capsule(AIM_X + gap, AIM_Y, CROSSHAIR_WIDTH - 1.5f, AIM_Y, halfWidth),
                       capsule(AIM_X, 1.5f, AIM_X, AIM_Y - gap, halfWidth),
                       capsule(AIM_X, AIM_Y + gap, AIM_X, CROSSHAIR_HEIGHT - 1.5f, halfWidth)});
    };
    const Colour dark = rgb(34, 20, 44), red = rgb(240, 34, 34);
    fill(canvas, arms(2.6f), dark);
    fill(canvas, ring(AIM_X, AIM_Y, 14, 22.5f), dark);
    fill(canvas, circle(AIM_X, AIM_Y, 3.6f), dark);
    fill(canvas, arms(1.3f), rgb(255, 255, 255));
    fill(canvas, ring(AIM_X, AIM_Y, 15.3f, 21.2f), red);
    fill(canvas, circle(AIM_X, AIM_Y, 2.3f), red);
    write_bmp(gameDir, path::CROSSHAIR, canvas, tone::SKY_MID);
}

void write_mouse_layer(const std::string& gameDir) {
    write_bmp(gameDir, path::MOUSE_LAYER, make_canvas(800, 600), tone::SKY_MID);
}

void write_sky(const std::string& gameDir) {
    Canvas canvas = make_canvas(800, 600);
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
    for (const Sprite& s : {Sprite{path::BALLOON_GREY, balloon::GREY}, Sprite{path::BALLOON_RED, balloon::RED},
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
