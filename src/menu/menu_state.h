#pragma once

#include "shell/layout.h"

// Where the selection box stands. `boxTop` is always layout::box_top(`selection`)
// and `boxBottom` always `boxTop` + layout::BOX_HEIGHT; the box's left and
// right never move.
struct MenuState {
    int selection = layout::ENTRY_NEW_GAME;
    int firstSelectable = layout::ENTRY_NEW_GAME;  // ENTRY_CONTINUE while a paused game can be continued
    int boxTop = layout::box_top(layout::ENTRY_NEW_GAME);
    int boxBottom = boxTop + layout::BOX_HEIGHT;
    bool quit = false;  // Exit chosen; acted on at the top of the next pass
};
