#include "shell/lifecycle.h"

#include <allegro.h>

#include "shell/interruptions.h"
#include "shell/layout.h"

bool init() {
    note_ignored_interruptions();
    // Without a display allegro_init fails, and the installs after it would crash.
    if (allegro_init() != 0) return false;
    hold_interruptions_during_saves();
    install_timer();
    install_mouse();
    install_keyboard();
    install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr);
    set_color_depth(32);
    return set_gfx_mode(GFX_AUTODETECT_WINDOWED, layout::SCREEN_WIDTH, layout::SCREEN_HEIGHT, 0, 0) == 0;
}

void deinit() {
    clear_keybuf();
    allegro_exit();
}
