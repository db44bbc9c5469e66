// One frame of play in the browser, as the play loop runs it: run in the
// game's own page in place of the game (web_bench.py), it prints the mean
// milliseconds a frame takes beyond its 50 ms pause, which is a real sleep
// here (the library's own rest() cannot be replaced in a static link).
#include <allegro.h>
#include <emscripten.h>

#include <cstdio>

#include "play/balloon_field.h"
#include "play/frame.h"
#include "shell/catalogue.h"
#include "shell/lifecycle.h"
#include "shell/resources.h"

int main() {
    if (!init()) return 1;
    PlayState play;
    MainAssets assets;
    assets.mouseLayer = load_picture(path::MOUSE_LAYER);
    load();
    if (!assets.mouseLayer || !ballon[0]) {
        std::printf("frame bench: the game's pictures are missing\n");
        return 1;
    }
    play.balloonCount = kBalloonSlots;
    for (int i = 0; i < kBalloonSlots; ++i) Create_Ballon(play.balloonX, play.balloonY, i);
    constexpr int kFrames = 200;
    const double start = emscripten_get_now();
    for (int frame = 0; frame < kFrames; ++frame) {
        play.lives = 5;  // escapes keep respawning the balloons; the game never ends here
        if (!play_frame(play, assets)) return 1;
    }
    const double each = (emscripten_get_now() - start) / kFrames - 50;
    std::printf("frame bench: %.3f ms a frame beyond its pause\n", each);
    return 0;
}
