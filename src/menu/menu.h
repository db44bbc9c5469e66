// The main menu: the program's main loop, one pass every 50 ms until Exit,
// and everything the menu loads and releases around a game.
#pragma once

#include <allegro.h>

#include "menu/menu_state.h"
#include "play/play_state.h"
#include "shell/main_assets.h"

// 800 x 600, black but for the selection box.
extern BITMAP* box;

// Makes `box` anew and clears it to black, as whenever it is made.
void create_box();
void release_box();

// Draws five concentric outlines, from the given outer rectangle inwards,
// onto `box`, copying the whole of `box` to the screen after each.
void SHOW_BOX(int left, int top, int right, int bottom);

// SHOW_BOX at the box's place in `menu`, between the layout's fixed left and right.
void show_box(const MenuState& menu);

// Runs menu passes until `quit` is found set. Returns false right after a
// fatal message, and then the program must end with status 1.
[[nodiscard]] bool menu_loop(MenuState& menu, PlayState& play, MainAssets& assets);

// ---- The menu's side of a game, in the order the play loop calls them. The
// play loop's own loads and releases fall between them, so each stands where
// the game meets it.

// As a game starts: the entry pictures play covers and the box; with a paused
// game now taken up (by Continue or New game), the Continue picture too.
void leave_menu(MainAssets& assets, bool pausedGame);
// Once the game's tune and pointer layer are loaded: the background.
void release_menu_background(MainAssets& assets);
// Esc in a game: the Continue picture, read afresh, for the menu to offer.
void offer_continue(MainAssets& assets);
// As a game ends, before play lets go of its own pictures: the background and
// the entry pictures leave_menu released.
void reload_menu_pictures(MainAssets& assets);
// Then New game selected, the box made anew around it, and the menu tune.
// Continue stays on offer only for a paused game.
void return_to_menu(MenuState& menu, MainAssets& assets, bool pausedGame);
