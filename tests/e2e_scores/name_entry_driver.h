// Driving the game to the name entry of a new record and reading the records
// screen back, for the end-to-end tests of the high-score file.
#pragma once

#include <string>

#include "harness.h"

namespace records {

inline const char kFile[] = "docs/Register_File.dat";
inline const e2e::Rgb kGrey{220, 220, 220};
inline const e2e::Rgb kYellow{220, 220, 0};

// The screens' long waits cut to a twentieth; the 50 ms paces stay real.
e2e::Options short_waits();

// Text printed in the built-in font, `count` cells `pitch` pixels apart.
std::string text(const e2e::Image& image, int x, int y, int count, e2e::Rgb colour, int pitch = 8);
// A table row: "name......|............score".
std::string row(const e2e::Image& image, int y, e2e::Rgb colour);
// The name typed so far, as the entry's echo shows it (`count` cells).
std::string echo(const e2e::Image& image, int count = 10);
// The table with its prompt, after the name.
bool table_shown(const e2e::Image& image);

// From the menu, a game that nobody plays: it is lost when the five balloons
// have risen past the top, some 20 seconds later. False (with the reason in
// `why`) when the menu does not come.
bool start_a_lost_game(e2e::Session& game, std::string& why);
// Then the points screen ended with Enter; returns once the name entry is on
// the screen and waiting for keys.
bool go_to_name_entry(e2e::Session& game, const e2e::GameDir& dir, std::string& why);
// Both.
bool reach_name_entry(e2e::Session& game, const e2e::GameDir& dir, std::string& why);

// How often the refusal sound has been played so far.
int refusals(const e2e::Session& game);

}  // namespace records
