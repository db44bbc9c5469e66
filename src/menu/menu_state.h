#pragma once

// Where the selection box stands. `boxTop` is always 190 + 90 * `selection`
// and `boxBottom` always `boxTop` + 60; the box's left and right never move.
struct MenuState {
    int selection = 1;        // 0 Continue, 1 New game, 2 Records, 3 Exit
    int firstSelectable = 1;  // 0 while a paused game can be continued
    int boxTop = 280;
    int boxBottom = 340;
    bool quit = false;        // Exit chosen; acted on at the top of the next pass
};
