// The one reader of the menu's selection box, for a memory screen and, through
// window.h, for a window captured end to end.
#pragma once

#include <allegro.h>

#include "screen_text.h"

// The entry the selection box stands around: its two outer left outlines,
// where the background's see-through panel shows them halfway down the
// entry's box, there and at no other entry. -1 when the box stands at none,
// or at more than one.
int box_entry(const Ink& boxBlue);
int box_entry(BITMAP* picture);
