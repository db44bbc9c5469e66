/*
 * Loads pictures, effects and tunes through platform_path and passes a failed load on as null,
 * which release and the drawing functions accept.
 */
#include "shell/resources.h"

#include "shell/catalogue.h"
#include "shell/platform.h"

BITMAP* load_picture(const char* stored) { return load_bitmap(platform_path(stored).c_str(), nullptr); }

SAMPLE* load_effect(const char* stored) { return load_wav(platform_path(stored).c_str()); }

MIDI* load_tune(const char* stored) { return load_midi(platform_path(stored).c_str()); }

void release(BITMAP*& picture) {
    if (picture) destroy_bitmap(picture);
    picture = nullptr;
}

void release(SAMPLE*& effect) {
    if (effect) destroy_sample(effect);
    effect = nullptr;
}

void release(MIDI*& tune) {
    if (tune) destroy_midi(tune);
    tune = nullptr;
}

MIDI* replace_tune(MIDI*& music, const char* stored) {
    // The old tune goes first, so a failed load leaves music null.
    release(music);
    music = load_tune(stored);
    return music;
}

void draw_picture(BITMAP* target, BITMAP* picture, int x, int y) {
    if (target && picture) draw_sprite(target, picture, x, y);
}

void copy_to_screen(BITMAP* picture) {
    // Unlike draw_sprite, blit also copies pixels of the mask colour, covering what was there.
    if (picture) blit(picture, screen, 0, 0, 0, 0, layout::SCREEN_WIDTH, layout::SCREEN_HEIGHT);
}
