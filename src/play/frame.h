// One frame of a game: the balloons on a fresh sky, the rules, the heads-up
// display and the pointer, shown with one copy to the screen.
#pragma once

#include "play/play_state.h"
#include "shell/main_assets.h"

// Runs one frame, its 50 ms rest included, and acts on Esc at its end.
// Returns false right after a fatal message.
[[nodiscard]] bool play_frame(PlayState& play, MainAssets& assets);
