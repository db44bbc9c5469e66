// The score screens read back from the window, and the way to them from the
// menu, shared by the end-to-end tests of the points screen, the records
// screen and the high-score file.
#pragma once

#include <string>

#include "expected.h"
#include "harness.h"

namespace records {

inline const char kFile[] = "docs/Register_File.dat";
// The table's two colours (expected.h), under the names the score tests use.
inline constexpr expected::Colour kGrey = expected::GREY;
inline constexpr expected::Colour kYellow = expected::YELLOW;

// Five escapes, about 20 s, with room for a slow machine.
inline constexpr e2e::Millis kLosing{45000};

// The screens' long waits cut to a twentieth; the 50 ms paces stay real.
e2e::Options short_waits();

// A table row at y: "name......|............score".
std::string row(const e2e::Image& image, int y, expected::Colour colour);
// The name typed so far, as the entry's echo shows it (`count` cells).
std::string echo(const e2e::Image& image, int count = 10);
bool points_shown(const e2e::Image& image);  // the points screen's prompt
bool table_shown(const e2e::Image& image);   // the table with its prompt
bool notice_shown(const e2e::Image& image);  // the notice of a score that does not enter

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
