// The whole sessions the quality checks watch the game through: one session
// that visits every screen, and whole lost games in a row. They drive the
// game with person-like input and follow it by what its window shows, so the
// same steps work at full speed, under the sanitizers and under valgrind.
#pragma once

#include <allegro.h>

#include <memory>
#include <string>

#include "field_reader.h"
#include "harness.h"

namespace quality {

// How much slower than usual the game runs (under valgrind, say): every wait
// for the screen is that many times longer.
struct Pace {
    int slowdown = 1;
    e2e::Millis wait(int ms) const { return e2e::Millis(ms * slowdown); }
};

// A high-score table of ten scores of 0: a game that scores enters it at the
// top, and later ones below the scores they do not beat.
void write_beatable_table(e2e::GameDir& dir);

// Shortens the screens' long fixed waits (points screen, table build-up); the
// 50 ms paces stay real.
inline constexpr double kRestScale = 0.02;

class Driver {
public:
    Driver(e2e::Session& game, e2e::GameDir& dir, Pace pace = {});
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Menu, New game, a few hits, Esc, Continue, the game lost, the points
    // screen, a name typed, the table, Records from the menu, and Exit, which
    // is pressed but not waited for. Fails the test (gtest) on the first
    // screen that does not come; check HasFatalFailure() after it.
    void whole_session(const std::string& name);

    // From the menu: New game, shots until `score`, the game lost, the points
    // screen, the name entry (when the score enters the table) and the table,
    // back to the menu.
    void lost_game(int score, const std::string& name);

    void wait_for_menu(int selection);

private:
    void menu_to(int selection);
    int start_from_menu();  // Enter until a game shows; its score, -1 when none came
    void shoot_until(int score);
    void finish_lost_game(const std::string& name);
    void dismiss_records();
    bool shows(const e2e::Image& image, BITMAP* picture) const;

    e2e::Session& game_;
    e2e::GameDir& dir_;
    Pace pace_;
    FieldReader field_;
    BITMAP* menu_ = nullptr;
    BITMAP* nameEntry_ = nullptr;
    BITMAP* records_ = nullptr;
};

}  // namespace quality
