/*
 * Steers a session from the menu through an unplayed game to the name entry, and reads the score
 * screens back by comparing pixels with exact colours. Each step waits for its screen before
 * sending the next key, and a step that fails returns false with the reason in `why`. The text
 * readers share one helper, which hands read_text a test for pixels of the wanted colour.
 */
#include "name_entry_driver.h"

#include <allegro.h>

#include "headless.h"
#include "screen_text.h"

namespace records {

namespace {

const e2e::Rgb kBoxBlue{80, 80, 255};
const e2e::Rgb kRed{255, 0, 0};
const std::string kPrompt = "pressione enter para continuar...";

bool points_shown(const e2e::Image& i) { return text(i, 50, 550, 33, kRed) == kPrompt; }

// Whether the window shows the picture's pixels, apart from the echo's line.
bool name_entry_shown(const e2e::Image& image, BITMAP* picture) {
    for (int y = 0; y < picture->h; y += 3) {
        if (y >= 320 && y <= 345) continue;
        for (int x = 0; x < picture->w; x += 3) {
            const int pixel = getpixel(picture, x, y);
            const e2e::Rgb rgb{static_cast<std::uint8_t>(getr32(pixel)), static_cast<std::uint8_t>(getg32(pixel)),
                               static_cast<std::uint8_t>(getb32(pixel))};
            if (image.at(x, y) != rgb) return false;
        }
    }
    return true;
}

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
    // Ten name cells 10 px apart fill x = 230 to 329, so the score's cells start at 330, at the
    // default pitch of 8.
    return text(image, 230, y, 10, colour, 10) + "|" + text(image, 330, y, 16, colour);
}

std::string echo(const e2e::Image& image, int count) { return text(image, 270, 330, count, kGrey, 10); }

bool table_shown(const e2e::Image& image) { return text(image, 230, 550, 33, kGrey) == kPrompt; }

bool start_a_lost_game(e2e::Session& game, std::string& why) {
    if (!game.waitForWindow()) {
        why = "no window";
        return false;
    }
    if (game.waitForScreen([](const e2e::Image& i) { return i.at(250, 300) == kBoxBlue; }).empty()) {
        why = "no menu";
        return false;
    }
    game.moveTo(780, 580);
    game.tap(XK_Return);  // New game
    return true;
}

bool go_to_name_entry(e2e::Session& game, const e2e::GameDir& dir, std::string& why) {
    start_headless_allegro();  // the font and the picture are read through the library
    if (game.waitForScreen(points_shown, e2e::Millis(45000)).empty()) {
        why = "no points screen after the lost game";
        return false;
    }
    game.tap(XK_Return);
    BITMAP* picture = load_bitmap(dir.path("images/WriteName.bmp").c_str(), nullptr);
    if (!picture) {
        why = "cannot load the name entry's picture";
        return false;
    }
    const bool shown =
        !game.waitForScreen([&](const e2e::Image& i) { return name_entry_shown(i, picture); }).empty();
    // The lambda above compares against the picture on every capture, so it is freed after the
    // wait has ended, whether or not the screen came.
    destroy_bitmap(picture);
    if (!shown) why = "no name entry";
    return shown;
}

bool reach_name_entry(e2e::Session& game, const e2e::GameDir& dir, std::string& why) {
    // The && stops at the first failing step, so `why` keeps that step's reason.
    return start_a_lost_game(game, why) && go_to_name_entry(game, dir, why);
}

int refusals(const e2e::Session& game) {
    int count = 0;
    for (const e2e::SoundCall& call : game.soundCalls()) {
        if (call.kind == e2e::SoundCall::SAMPLE && call.file.find("Cursor2.wav") != std::string::npos) ++count;
    }
    return count;
}

}  // namespace records
