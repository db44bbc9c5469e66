// The score screens read back from the window, and the way to them from the
// menu, shared by the end-to-end tests of the points screen, the records
// screen and the high-score file.
#pragma once

#include <string>

#include "harness.h"

namespace records {

inline const char kFile[] = "docs/Register_File.dat";
inline const e2e::Rgb kGrey{220, 220, 220};
inline const e2e::Rgb kYellow{220, 220, 0};

// Its lowest score is below 0, so the score of a game lost without a hit
// enters the table, in its last row.
inline const char kLowTable[] =
    "MARIA.....300\nJOAO......250\nANA.......200\nPEDRO.....160\nJULIA.....120\n"
    "LUCAS.....90\nBIA.......60\nRAFA......40\nTETE......20\nZECA......-10\n";

// The screens' long waits cut to a twentieth; the 50 ms paces stay real.
e2e::Options short_waits();

// Text printed in the built-in font, `count` cells `pitch` pixels apart.
std::string text(const e2e::Image& image, int x, int y, int count, e2e::Rgb colour, int pitch = 8);
// A table row: "name......|............score".
std::string row(const e2e::Image& image, int y, e2e::Rgb colour);
// The name typed so far, as the entry's echo shows it (`count` cells).
std::string echo(const e2e::Image& image, int count = 10);
bool points_shown(const e2e::Image& image);     // the points screen's prompt
bool table_shown(const e2e::Image& image);      // the table with its prompt
bool notice_shown(const e2e::Image& image);     // "Voce nao entrou para os recordes!!!"
bool box_at(const e2e::Image& image, int top);  // the menu's box with its top edge at `top`

// Each step waits for its screen and says, when it does not come, what was
// awaited and where the failed session was kept.
// The menu, once the window is there, with the box on New game.
e2e::Seen menu_shown(e2e::Session& game);
// From the menu, a game that nobody plays: Enter until the game shows. It is
// lost when the five balloons have risen past the top, some 20 seconds later.
e2e::Seen start_unplayed_game(e2e::Session& game);
// Then the points screen ended with Enter, up to the name entry waiting for keys.
e2e::Seen go_to_name_entry(e2e::Session& game, const e2e::GameDir& dir);
// All three, from the start of the game.
e2e::Seen reach_name_entry(e2e::Session& game, const e2e::GameDir& dir);

// How often the refusal sound has been played so far.
int refusals(const e2e::Session& game);

}  // namespace records
