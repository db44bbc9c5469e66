// Loading and releasing the game's files by their stored paths. A release
// clears the handle it was given and skips one that holds nothing, so that
// nothing is ever released twice.
#pragma once

#include <allegro.h>

#include "shell/layout.h"

BITMAP* load_picture(const char* stored);
SAMPLE* load_effect(const char* stored);
MIDI* load_tune(const char* stored);

void release(BITMAP*& picture);
void release(SAMPLE*& effect);
void release(MIDI*& tune);

// Destroys the tune `music` holds (which stops it) and loads another into it.
// Returns the new tune, null when its file could not be loaded.
MIDI* replace_tune(MIDI*& music, const char* stored);

// Drawing that skips a picture that failed to load: a null picture is never
// drawn, copied or printed on.
void draw_picture(BITMAP* target, BITMAP* picture, int x, int y);
void copy_to_screen(BITMAP* picture);

// A colour of the layout in the screen's format.
inline int colour(layout::Rgb c) { return makecol(c.r, c.g, c.b); }
