#include "session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace quality {
static auto T0 = std::chrono::steady_clock::now();
#define MARK(x) fprintf(stderr, "%s %ld\n", x, (long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()-T0).count())

namespace {

using Clock = std::chrono::steady_clock;

const e2e::Rgb kBoxBlue{80, 80, 255};
const e2e::Rgb kPointsRed{255, 0, 0};
const e2e::Rgb kGrey{220, 220, 220};
const e2e::Rgb kYellow{220, 220, 0};

int box_top(int selection) { return 190 + 90 * selection; }

// The selection box's two outer left outlines, where the background's
// see-through panel shows them, at this entry and at no other.
bool box_at(const e2e::Image& image, int selection) {
    for (int other = 0; other < 4; ++other) {
        const int middle = box_top(other) + 30;
        const bool here = image.at(250, middle) == kBoxBlue && image.at(252, middle) == kBoxBlue;
        if (here != (other == selection)) return false;
    }
    return true;
}

// The entry the box stands at, -1 when there is no box.
int selection_shown(const e2e::Image& image) {
    for (int s = 0; s < 4; ++s) {
        if (box_at(image, s)) return s;
    }
    return -1;
}

// Pixels of `colour` in the text row at (x, y), `width` wide.
int ink(const e2e::Image& image, e2e::Rgb colour, int x, int y, int width) {
    int count = 0;
    for (int row = y; row < y + 8; ++row) {
        for (int column = x; column < x + width; ++column) count += image.at(column, row) == colour;
    }
    return count;
}

// "pressione enter para continuar..." is 33 characters: 264 pixels wide.
bool points_prompt(const e2e::Image& image) { return ink(image, kPointsRed, 50, 550, 264) > 40; }
bool records_prompt(const e2e::Image& image) { return ink(image, kGrey, 230, 550, 264) > 40; }

// Some table row in yellow: the entry just made.
bool yellow_row(const e2e::Image& image) {
    for (int row = 0; row < 10; ++row) {
        if (ink(image, kYellow, 230, 200 + 20 * row, 100) > 10) return true;
    }
    return false;
}

BITMAP* picture(const e2e::GameDir& dir, const char* relative) {
    BITMAP* loaded = load_bitmap(dir.path(relative).c_str(), nullptr);
    if (!loaded) throw std::runtime_error(std::string("cannot load ") + relative);
    return loaded;
}

}  // namespace

void write_beatable_table(e2e::GameDir& dir) {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "QUALIDADE.0\n";
    dir.write("docs/Register_File.dat", text);
}

Driver::Driver(e2e::Session& game, e2e::GameDir& dir, Pace pace)
    : game_(game), dir_(dir), pace_(pace), field_(dir) {
    // The field reader has started Allegro (without a display) to load pictures.
    menu_ = picture(dir, "images/MENU2.bmp");
    nameEntry_ = picture(dir, "images/WriteName.bmp");
    records_ = picture(dir, "images/recordes.bmp");
}

Driver::~Driver() {
    destroy_bitmap(menu_);
    destroy_bitmap(nameEntry_);
    destroy_bitmap(records_);
}

// Most of a sparse grid of the picture's opaque pixels are on screen: text,
// boxes and sprites drawn over it cover only a little.
bool Driver::shows(const e2e::Image& image, BITMAP* picture) const {
    if (image.empty()) return false;
    int same = 0, total = 0;
    for (int y = 4; y < 600; y += 16) {
        for (int x = 4; x < 800; x += 16) {
            const int c = getpixel(picture, x, y);
            if (c == bitmap_mask_color(picture)) continue;
            ++total;
            const e2e::Rgb at = image.at(x, y);
            same += at.r == getr32(c) && at.g == getg32(c) && at.b == getb32(c);
        }
    }
    return total > 0 && same * 10 >= total * 9;
}

void Driver::wait_for_menu(int selection) {
    const e2e::Image shown = game_.waitForScreen(
        [&](const e2e::Image& i) { return shows(i, menu_) && box_at(i, selection); }, pace_.wait(10000));
    ASSERT_FALSE(shown.empty()) << "no menu with the box at entry " << selection;
}

// One entry at a time, each press until the box has moved.
void Driver::menu_to(int selection) {
    for (int at = selection_shown(game_.capture()); at != selection; at = selection_shown(game_.capture())) {
        ASSERT_GE(at, 0) << "no selection box in the menu";
        const int next = at < selection ? at + 1 : at - 1;
        ASSERT_TRUE(game_.pressUntil(at < selection ? XK_Down : XK_Up,
                                     [&] { return box_at(game_.capture(), next); }, pace_.wait(3000)))
            << "the box did not move from entry " << at;
    }
}

int Driver::start_from_menu() {
    int score = -1;
    EXPECT_TRUE(game_.pressUntil(XK_Return,
                                 [&] {
                                     score = FieldReader::hud(game_.capture()).score;
                                     return score >= 0;
                                 },
                                 pace_.wait(5000)))
        << "no game after Enter in the menu";
    return score;
}

// Holds the button and keeps the crosshair on the highest balloon. A balloon
// hit is spawned again below the window at the same x while the clock's
// second lasts, so after a hit the crosshair waits for it at the bottom.
void Driver::shoot_until(int score) {
    game_.buttonDown();
    Point pointer{400, 590};
    int unseen = 0, reached = -1;
    const Clock::time_point deadline = Clock::now() + pace_.wait(30000);
    while (Clock::now() < deadline) {
        const e2e::Image image = game_.capture();
        reached = std::max(reached, FieldReader::hud(image).score);
        if (reached >= score) break;
        if (const auto balloon = field_.balloon(image, pointer)) {
            pointer = {balloon->x - 5, balloon->y + 10};
            unseen = 0;
        } else if (++unseen == 4) {
            pointer.y = 590;
        }
        game_.moveTo(pointer.x, pointer.y);
        std::this_thread::sleep_for(e2e::Millis(15));
    }
    game_.buttonUp();
    MARK("shot");
    ASSERT_GE(reached, score) << "the balloons could not be hit";
}

void Driver::dismiss_records() {
    ASSERT_FALSE(game_.waitForScreen(records_prompt, pace_.wait(20000)).empty()) << "no table and prompt";
    game_.tap(XK_Return);
}

void Driver::finish_lost_game(const std::string& name) {
    ASSERT_FALSE(game_.waitForScreen(points_prompt, pace_.wait(60000)).empty()) << "the game was not lost";
    MARK("points");
    game_.tap(XK_Return);
    // A score that no longer enters the table goes back to the menu by itself.
    e2e::Image seen;
    e2e::Image next = game_.waitForScreen(
        [&](const e2e::Image& i) { return shows(i, nameEntry_) || (shows(i, menu_) && box_at(i, 1)); },
        pace_.wait(10000), &seen);
    if (next.empty()) { fprintf(stderr, "seen empty %d\n", (int)seen.empty()); if (!seen.empty()) e2e::savePng(seen, "/tmp/q-fail.png"); }
    ASSERT_FALSE(next.empty()) << "neither the name entry nor the menu after the points screen";
    if (!shows(next, nameEntry_)) return;
    MARK("entry");
    game_.type(name);
    // The echo of the last character typed, at 270 + 10 i, y 330.
    const int last = 270 + 10 * (static_cast<int>(name.size()) - 1);
    ASSERT_FALSE(
        game_.waitForScreen([&](const e2e::Image& i) { return ink(i, kGrey, last, 330, 8) > 0; }, pace_.wait(5000))
            .empty())
        << "the typed name is not echoed";
    game_.tap(XK_Return);
    ASSERT_FALSE(game_.waitForScreen(yellow_row, pace_.wait(10000)).empty()) << "no new entry in the table";
    MARK("table");
    dismiss_records();
}

void Driver::lost_game(int score, const std::string& name) {
    start_from_menu();
    shoot_until(score);
    if (testing::Test::HasFatalFailure()) return;
    finish_lost_game(name);
    if (testing::Test::HasFatalFailure()) return;
    wait_for_menu(1);
    MARK("menu");
}

void Driver::whole_session(const std::string& name) {
    auto ok = [] { return !testing::Test::HasFatalFailure(); };
    wait_for_menu(1);
    if (ok()) start_from_menu();
    if (ok()) shoot_until(30);
    if (!ok()) return;
    int paused = -1;
    ASSERT_TRUE(game_.pressUntil(XK_Escape,
                                 [&] {
                                     const e2e::Image image = game_.capture();
                                     if (in_play(image)) paused = FieldReader::hud(image).score;
                                     return shows(image, menu_);
                                 },
                                 pace_.wait(5000)))
        << "Esc did not leave the game";
    menu_to(0);
    if (!ok()) return;
    EXPECT_EQ(start_from_menu(), paused) << "Continue did not resume the game";
    finish_lost_game(name);
    if (ok()) wait_for_menu(1);
    if (ok()) menu_to(2);
    if (!ok()) return;
    ASSERT_TRUE(game_.pressUntil(XK_Return, [&] { return shows(game_.capture(), records_); }, pace_.wait(5000)))
        << "Records did not open";
    dismiss_records();
    if (ok()) wait_for_menu(2);
    if (ok()) menu_to(3);
    if (!ok()) return;
    ASSERT_TRUE(game_.pressUntil(XK_Return, [&] { return !game_.hasWindow(); }, pace_.wait(10000)))
        << "Exit did not close the window";
}

}  // namespace quality
