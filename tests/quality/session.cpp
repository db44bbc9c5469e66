#include "session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "expected.h"
#include "headless.h"
#include "window.h"

namespace quality {

namespace {

using Clock = std::chrono::steady_clock;

bool box_at(const e2e::Image& image, int selection) { return box_entry(image) == selection; }

// Pixels of `colour` in the text row at `at`, `width` wide.
int ink(const e2e::Image& image, expected::Colour colour, expected::Point at, int width) {
    int count = 0;
    for (int row = at.y; row < at.y + expected::FONT_CELL; ++row) {
        for (int column = at.x; column < at.x + width; ++column) count += image.at(column, row) == colour;
    }
    return count;
}

// Enough of the prompt's ink along its width: the pace is too quick to wait
// for every character.
bool prompt_at(const e2e::Image& image, expected::Point at, expected::Colour colour) {
    const int width = expected::FONT_CELL * static_cast<int>(sizeof expected::PROMPT - 1);
    return ink(image, colour, at, width) > 40;
}
bool points_prompt(const e2e::Image& image) {
    return prompt_at(image, expected::POINTS_PROMPT_AT, expected::POINTS_RED);
}
bool records_prompt(const e2e::Image& image) {
    return prompt_at(image, expected::RECORDS_PROMPT_AT, expected::GREY);
}

// Some table row in yellow: the entry just made.
bool yellow_row(const e2e::Image& image) {
    for (int row = 0; row < 10; ++row) {
        if (ink(image, expected::YELLOW, {expected::ROW_NAME_X, expected::row_y(row)}, 100) > 10) return true;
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

namespace {

e2e::GameDir& with_beatable_table(e2e::GameDir& dir) {
    write_beatable_table(dir);
    return dir;
}

e2e::Options shortened_waits() {
    e2e::Options options;
    options.restScale = kRestScale;
    return options;
}

}  // namespace

FullSpeedGame::FullSpeedGame() : game(with_beatable_table(dir), shortened_waits()), driver(game, dir) {}

Driver::Driver(e2e::Session& game, const e2e::GameDir& dir, Pace pace)
    : game_(game), pace_(pace), field_(dir) {
    start_headless_allegro();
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
// boxes and sprites drawn over it cover only a little. With `unlike`, only
// the pixels where the two pictures differ count (the screens share a sky).
bool Driver::shows(const e2e::Image& image, BITMAP* picture, BITMAP* unlike) const {
    if (image.empty()) return false;
    int same = 0, total = 0;
    for (int y = 4; y < 600; y += 8) {
        for (int x = 4; x < 800; x += 8) {
            const int c = getpixel(picture, x, y);
            if (c == bitmap_mask_color(picture) || (unlike && getpixel(unlike, x, y) == c)) continue;
            ++total;
            const e2e::Rgb at = image.at(x, y);
            same += at.r == getr32(c) && at.g == getg32(c) && at.b == getb32(c);
        }
    }
    return total > 0 && same * 10 >= total * 9;
}

// Waits for the screen; on a timeout the test fails with what was awaited and
// where the last screen was kept, and the image is empty.
e2e::Image Driver::see(const std::function<bool(const e2e::Image&)>& holds, int ms, const std::string& what) {
    const e2e::Seen seen = game_.awaitScreen(what, holds, pace_.wait(ms));
    EXPECT_TRUE(seen);
    return seen ? seen.image : e2e::Image{};
}

void Driver::mark(const std::string& change) { marks_.push_back({change, game_.soundCalls().size()}); }

void Driver::wait_for_menu(int selection) {
    see([&](const e2e::Image& i) { return shows(i, menu_) && box_at(i, selection); }, 10000,
        "the menu with the box at entry " + std::to_string(selection));
}

// One entry at a time, each press until the box has moved.
void Driver::menu_to(int selection) {
    for (int at = box_entry(game_.capture()); at != selection; at = box_entry(game_.capture())) {
        ASSERT_GE(at, 0) << "no selection box in the menu";
        const int next = at < selection ? at + 1 : at - 1;
        ASSERT_TRUE(game_.pressUntil(
            at < selection ? XK_Down : XK_Up, [&] { return box_at(game_.capture(), next); },
            pace_.wait(3000)))
            << "the box did not move from entry " << at;
    }
}

int Driver::start_from_menu() {
    int score = -1;
    EXPECT_TRUE(game_.pressUntil(
        XK_Return,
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
    ASSERT_GE(reached, score) << "the balloons could not be hit";
}

void Driver::dismiss_records() {
    if (see(records_prompt, 20000, "the table and its prompt").empty()) return;
    game_.tap(XK_Return, pace_.hold());
}

// How often the game has read the name-entry picture: once when the entry
// starts and again for the echo after every key it handles.
int Driver::name_pictures_read() const {
    const std::vector<std::string> files = game_.openedFiles();
    return static_cast<int>(std::count(files.begin(), files.end(), "images/WriteName.bmp"));
}

// The entry throws its first key away, the Enter still buffered from the
// points screen, and empties the buffer after every key it handles: a key
// typed before that is lost. So each character is typed until the game reads
// the picture for its echo, which it does at once on handling it; a slow game
// (under valgrind) may need a character typed again.
void Driver::type_name(const std::string& name) {
    int read = entryPicturesBefore_ + 2;  // the entry's own, and the echo of the first key
    const auto echoed = [&] { return name_pictures_read() >= read; };
    ASSERT_TRUE(game_.awaitThat("the name entry to take its first key", echoed, pace_.wait(5000)));
    for (char c : name) {
        ++read;
        e2e::Seen taken;
        for (int attempt = 0; attempt < 5 && !taken; ++attempt) {
            game_.type(std::string(1, c), pace_.hold());
            taken = game_.awaitThat(std::string("the echo of '") + c + "'", echoed, pace_.wait(1000));
        }
        ASSERT_TRUE(taken);
    }
}

void Driver::finish_lost_game(const std::string& name) {
    if (see(points_prompt, 60000, "the points screen of the lost game").empty()) return;
    mark("the lost game");
    entryPicturesBefore_ = name_pictures_read();
    game_.tap(XK_Return, pace_.hold());
    // A score that no longer enters the table goes back to the menu by itself.
    const e2e::Image next = see(
        [&](const e2e::Image& i) {
            return shows(i, nameEntry_, records_) || (shows(i, menu_) && box_at(i, expected::NEW_GAME));
        },
        10000, "the name entry, or the menu, after the points screen");
    if (next.empty()) return;
    if (!shows(next, nameEntry_, records_)) return;
    type_name(name);
    if (testing::Test::HasFailure()) return;
    // The echo of the last character typed.
    const expected::Point last = {
        expected::ECHO_AT.x + expected::CHARACTER_STEP * (static_cast<int>(name.size()) - 1), expected::ECHO_AT.y};
    if (see([&](const e2e::Image& i) { return ink(i, expected::GREY, last, expected::FONT_CELL) > 0; }, 5000,
            "the echo of the typed name")
            .empty())
        return;
    game_.tap(XK_Return, pace_.hold());
    if (see(yellow_row, 10000, "the new entry in the table").empty()) return;
    dismiss_records();
}

// Runs the steps in order, up to the first that fails.
void Driver::steps(std::initializer_list<std::function<void()>> all) {
    for (const auto& step : all) {
        if (testing::Test::HasFailure()) return;
        step();
    }
}

void Driver::lost_game(int score, const std::string& name) {
    steps({[&] { start_from_menu(); }, [&] { shoot_until(score); }, [&] { finish_lost_game(name); },
           [&] { wait_for_menu(expected::NEW_GAME); }});
}

void Driver::whole_session(const std::string& name) {
    int paused = -1;
    steps({[&] { wait_for_menu(expected::NEW_GAME); },
           [&] { mark("start-up"); },
           [&] { start_from_menu(); },
           [&] { mark("New game"); },
           [&] { shoot_until(30); },
           [&] {
               // The button is up: the score stays as it is until Continue.
               paused = FieldReader::hud(game_.capture()).score;
               EXPECT_TRUE(game_.pressUntil(
                   XK_Escape, [&] { return shows(game_.capture(), menu_) && box_at(game_.capture(), expected::NEW_GAME); },
                   pace_.wait(5000)))
                   << "Esc did not leave the game";
           },
           [&] { mark("Esc"); },
           [&] { menu_to(expected::CONTINUE); },
           [&] { EXPECT_EQ(start_from_menu(), paused) << "Continue did not resume the paused game"; },
           [&] { mark("Continue"); },
           [&] { finish_lost_game(name); },
           [&] { wait_for_menu(expected::NEW_GAME); },
           [&] { mark("the menu after the lost game"); },
           [&] { menu_to(expected::RECORDS); },
           [&] {
               EXPECT_TRUE(game_.pressUntil(
                   XK_Return, [&] { return shows(game_.capture(), records_, nameEntry_); }, pace_.wait(5000)))
                   << "Records did not open";
           },
           [&] { mark("Records"); },
           [&] { dismiss_records(); },
           [&] { wait_for_menu(expected::RECORDS); },
           [&] { mark("the menu after Records"); },
           [&] { menu_to(expected::EXIT); },
           [&] {
               EXPECT_TRUE(game_.pressUntil(
                   XK_Return, [&] { return !game_.hasWindow(); }, pace_.wait(10000)))
                   << "Exit did not close the window";
           },
           [&] { mark("Exit"); }});
}

}  // namespace quality
