// The player's first start, before the game opens its window.
#pragma once

// Where the player's table is kept apart from the game's files
// (shell/platform.h), the fresh table shipped with the game goes there,
// whole or not at all, unless the player has one; an empty one holds no
// record and gets it too. A link stays, and the table goes where it points.
// False when the game is not to start without it: the player has been told
// why.
bool prepare_player_files();
