/*
 * Spins on Allegro's key array through one Enter press.
 */
#include "scores/enter_key.h"

#include <allegro.h>

void wait_for_enter() {
    // Enter already held passes straight through.
    while (!key[KEY_ENTER]) {
    }
    while (key[KEY_ENTER]) {
    }
}
