#pragma once

#include "shell/layout.h"

struct MenuState;

// Selects `entry` and puts the box around it: from layout::box_top(`entry`)
// down BOX_HEIGHT, between the layout's fixed left and right. The one place
// where the box follows the selection.
inline void select_entry(MenuState& menu, int entry);

// Where the selection box stands: always around the entry `selection`.
struct MenuState {
    MenuState() { select_entry(*this, layout::ENTRY_NEW_GAME); }

    int selection = 0;
    int firstSelectable = layout::ENTRY_NEW_GAME;  // ENTRY_CONTINUE while a paused game can be continued
    int boxTop = 0;
    int boxBottom = 0;
    bool quit = false;  // Exit chosen; acted on at the top of the next pass
};

inline void select_entry(MenuState& menu, int entry) {
    menu.selection = entry;
    menu.boxTop = layout::box_top(entry);
    menu.boxBottom = menu.boxTop + layout::BOX_HEIGHT;
}
