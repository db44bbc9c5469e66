/*
 * Probes two pixels per entry, at x 250 and 252 halfway down its box (y 220 for entry 0), and
 * gives up at a second match.
 */
#include "menu_box.h"

int box_entry(const Ink& boxBlue) {
    int found = -1;
    for (int entry = 0; entry < expected::ENTRIES; ++entry) {
        const int middle = expected::box_top(entry) + expected::BOX_HEIGHT / 2;
        if (!boxBlue(expected::BOX_LEFT, middle) || !boxBlue(expected::BOX_LEFT + 2, middle)) continue;
        if (found >= 0) return -1;
        found = entry;
    }
    return found;
}

int box_entry(BITMAP* picture) { return box_entry(ink_of(picture, expected::BOX_BLUE)); }
