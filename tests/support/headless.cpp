/*
 * Sets Allegro up on the first call; the static's initialiser runs only once.
 */
#include "headless.h"

#include <allegro.h>

#include <cerrno>
#include <cstdlib>

void start_headless_allegro() {
    static const bool started = [] {
        install_allegro(SYSTEM_NONE, &errno, std::atexit);
        set_color_depth(32);
        return true;
    }();
    (void)started;
}
