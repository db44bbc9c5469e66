/*
 * Recognises the score screens by their text and pictures, and leads a session from the menu to
 * the name entry. The steps return e2e::Seen, which tests as true when the awaited screen came, so
 * callers can assert on it directly or pass a failure on. Positions and colours come from
 * expected.h, shared with the tests that check the same screens.
 */
#include "records_screens.h"

#include <cstring>

#include "field_reader.h"
#include "shown_picture.h"
#include "window.h"

namespace records {

namespace {

// Whether the line at `at` reads `words`, in `colour`.
bool reads(const e2e::Image& image, expected::Point at, const char* words, expected::Colour colour) {
    // The number of cells read is the length of `words`, so text that follows on the same line
    // does not spoil the match.
    return read_text(image, at, static_cast<int>(std::strlen(words)), colour) == words;
}

}  // namespace

e2e::Options short_waits() {
    e2e::Options options;
    options.restScale = 0.05;
    return options;
}

std::string row(const e2e::Image& image, int y, expected::Colour colour) {
    return read_text(image, {expected::ROW_NAME_X, y}, 10, colour, expected::CHARACTER_STEP) + "|" +
           read_text(image, {expected::ROW_SCORE_X, y}, 16, colour);
}

std::string echo(const e2e::Image& image, int count) {
    return read_text(image, expected::ECHO_AT, count, expected::GREY, expected::CHARACTER_STEP);
}

bool points_shown(const e2e::Image& image) {
    return reads(image, expected::POINTS_PROMPT_AT, expected::PROMPT, expected::POINTS_RED);
}

bool table_shown(const e2e::Image& image) {
    return reads(image, expected::RECORDS_PROMPT_AT, expected::PROMPT, expected::GREY);
}

bool notice_shown(const e2e::Image& image) {
    return reads(image, expected::RECORDS_PROMPT_AT, expected::NOTICE, expected::GREY);
}

e2e::Seen menu_shown(e2e::Session& game) {
    // The result is not looked at here: without a window the menu does not come either, and
    // awaitScreen below reports that.
    game.waitForWindow();
    return game.awaitScreen("the menu with the box on New game",
                            [](const e2e::Image& i) { return box_entry(i) == expected::NEW_GAME; });
}

e2e::Seen start_unplayed_game(e2e::Session& game) {
    game.moveTo(780, 580);  // the crosshair far from where balloons rise
    const bool started = game.pressUntil(XK_Return, [&] { return in_play(game.capture()); });
    // pressUntil gives a plain bool. Awaiting that settled value with a zero timeout turns it into
    // a Seen carrying a description, like the other steps.
    return game.awaitThat(
        "a game after pressing Enter on New game for 3 s", [&] { return started; }, e2e::Millis(0));
}

e2e::Seen go_to_name_entry(e2e::Session& game, const e2e::GameDir& dir) {
    const e2e::Seen points = game.awaitScreen("the points screen after the lost game", points_shown, kLosing);
    if (!points) return points;
    game.tap(XK_Return);
    // The name entry is compared with its picture from the corner (0, 0), leaving out the band
    // from 320 to 345.
    const ShownPicture entry(dir, "images/WriteName.bmp");
    // Apart from the echo's line, which the typed name changes.
    return game.awaitScreen("the name entry",
                            [&](const e2e::Image& i) { return entry.at(i, 0, 0, 320, 345); });
}

e2e::Seen reach_name_entry(e2e::Session& game, const e2e::GameDir& dir) {
    e2e::Seen seen = menu_shown(game);
    // Once a step fails the later ones are skipped, so the Seen returned describes the first
    // screen that did not come.
    if (seen) seen = start_unplayed_game(game);
    if (seen) seen = go_to_name_entry(game, dir);
    return seen;
}

int refusals(const e2e::Session& game) {
    int count = 0;
    for (const e2e::SoundCall& call : game.soundCalls()) {
        if (call.kind == e2e::SoundCall::SAMPLE && call.file.find("Cursor2.wav") != std::string::npos)
            ++count;
    }
    return count;
}

}  // namespace records
