// The way through the game's three tunes, for the tests of the instruments it
// loads: the menu's tune at the start, the records' (Records from the menu)
// and the play tune (New game). The synthesiser loads a tune's instruments
// when the tune starts, before the screen it plays under is drawn, so once
// the game shows, the instruments of all three have been opened.
#pragma once

#include "harness.h"
#include "recording.h"

namespace music {

// The screens' long waits cut short, and the sound going to `output`: without
// a sound output the synthesiser loads nothing.
e2e::Options three_tunes_options(const Recording& output);

// From the start of the game; each step waits for its screen.
e2e::Seen through_the_three_tunes(e2e::Session& game);

}  // namespace music
