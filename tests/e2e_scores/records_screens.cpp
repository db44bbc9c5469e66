#include "records_screens.h"

#include "field_reader.h"
#include "screen_text.h"
#include "shown_picture.h"

namespace records {

namespace {

const e2e::Rgb kBoxBlue{80, 80, 255};
const e2e::Rgb kRed{255, 0, 0};
const std::string kPrompt = "pressione enter para continuar...";
const e2e::Millis kLosing(45000);  // five escapes, about 20 s

}  // namespace

e2e::Options short_waits() {
    e2e::Options options;
    options.restScale = 0.05;
    return options;
}

std::string text(const e2e::Image& image, int x, int y, int count, e2e::Rgb colour, int pitch) {
    return read_text([&](int px, int py) { return image.at(px, py) == colour; }, x, y, pitch, count);
}

std::string row(const e2e::Image& image, int y, e2e::Rgb colour) {
    return text(image, 230, y, 10, colour, 10) + "|" + text(image, 330, y, 16, colour);
}

std::string echo(const e2e::Image& image, int count) { return text(image, 270, 330, count, kGrey, 10); }

bool points_shown(const e2e::Image& image) { return text(image, 50, 550, 33, kRed) == kPrompt; }

bool table_shown(const e2e::Image& image) { return text(image, 230, 550, 33, kGrey) == kPrompt; }

bool notice_shown(const e2e::Image& image) {
    return text(image, 230, 550, 35, kGrey) == "Voce nao entrou para os recordes!!!";
}

bool box_at(const e2e::Image& image, int top) { return image.at(250, top + 20) == kBoxBlue; }

e2e::Seen menu_shown(e2e::Session& game) {
    game.waitForWindow();
    return game.awaitScreen("the menu with the box on New game",
                            [](const e2e::Image& i) { return box_at(i, 280); });
}

e2e::Seen start_unplayed_game(e2e::Session& game) {
    game.moveTo(780, 580);  // the crosshair far from where balloons rise
    const bool started = game.pressUntil(XK_Return, [&] { return in_play(game.capture()); });
    return game.awaitThat(
        "a game after pressing Enter on New game for 3 s", [&] { return started; }, e2e::Millis(0));
}

e2e::Seen go_to_name_entry(e2e::Session& game, const e2e::GameDir& dir) {
    const e2e::Seen points = game.awaitScreen("the points screen after the lost game", points_shown, kLosing);
    if (!points) return points;
    game.tap(XK_Return);
    const ShownPicture entry(dir, "images/WriteName.bmp");
    // Apart from the echo's line, which the typed name changes.
    return game.awaitScreen("the name entry",
                            [&](const e2e::Image& i) { return entry.at(i, 0, 0, 320, 345); });
}

e2e::Seen reach_name_entry(e2e::Session& game, const e2e::GameDir& dir) {
    e2e::Seen seen = menu_shown(game);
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
