// The main menu: the program's main loop, one pass every 50 ms until Exit.
#pragma once

#include <allegro.h>

#include "menu/menu_state.h"
#include "play/play_state.h"
#include "shell/main_assets.h"

// 800 x 600, black but for the selection box.
extern BITMAP* box;

// Makes `box` anew and clears it to black, as whenever it is made.
void create_box();

// Draws five concentric outlines, from the given outer rectangle inwards,
// onto `box`, copying the whole of `box` to the screen after each.
void SHOW_BOX(int left, int top, int right, int bottom);

// SHOW_BOX at the box's place in `menu`, between the layout's fixed left and right.
void show_box(const MenuState& menu);

// Runs menu passes until `quit` is found set. Returns false right after a
// fatal message, and then the program must end with status 1.
[[nodiscard]] bool menu_loop(MenuState& menu, PlayState& play, MainAssets& assets);
