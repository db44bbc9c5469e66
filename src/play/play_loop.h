// A game, from Enter on New game or Continue until Esc or the last life.
#pragma once

#include "menu/menu_state.h"
#include "play/play_state.h"
#include "shell/main_assets.h"

// Plays until Esc or a lost game, then restores the menu. Returns false right
// after a fatal message, and then the program must end with status 1.
[[nodiscard]] bool play_loop(PlayState& play, MenuState& menu, MainAssets& assets);
