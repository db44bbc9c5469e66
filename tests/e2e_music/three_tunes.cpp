/*
 * Drives the game from its menu to the records, back, and into play. Each step runs only if the
 * one before it succeeded, so the returned outcome is that of the first step that failed, or of
 * the last one.
 */
#include "three_tunes.h"

#include <string>

#include "expected.h"
#include "records_screens.h"
#include "window.h"

namespace music {

namespace {

// Presses `key` until the box is on `entry`, as a wait's outcome.
e2e::Seen box_to(e2e::Session& game, KeySym key, int entry, const std::string& what) {
    const bool moved =
        game.pressUntil(key, [&] { return box_entry(game.capture()) == entry; }, e2e::Millis(5000));
    // The pressing is already over, so this zero-length wait only turns the result into a Seen
    // that carries the description.
    return game.awaitThat(what, [&] { return moved; }, e2e::Millis(0));
}

}  // namespace

e2e::Options three_tunes_options(const Recording& output) {
    e2e::Options options = records::short_waits();
    options.env = output.env();
    return options;
}

e2e::Seen through_the_three_tunes(e2e::Session& game) {
    e2e::Seen seen = records::menu_shown(game);
    if (seen) seen = box_to(game, XK_Down, expected::RECORDS, "the box on Records for 5 s of Down");
    if (seen) {
        game.tap(XK_Return);
        seen = game.awaitScreen("the records after Enter on Records", records::table_shown, e2e::Millis(20000));
    }
    if (seen) {
        game.tap(XK_Return);
        seen = box_to(game, XK_Up, expected::NEW_GAME, "the menu after the records, the box on New game");
    }
    if (seen) seen = records::start_unplayed_game(game);
    return seen;
}

}  // namespace music
