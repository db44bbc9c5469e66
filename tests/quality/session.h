// The whole sessions the quality checks watch the game through: one session
// that visits every screen, and whole lost games in a row. They drive the
// game with person-like input and follow it by what its window shows, so the
// same steps work at full speed, under the sanitizers and under valgrind.
#pragma once

#include <allegro.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "field_reader.h"
#include "harness.h"

namespace quality {

// How much slower than usual the game runs (under valgrind, say): every wait
// for the screen is that many times longer.
struct Pace {
    int slowdown = 1;
    e2e::Millis wait(int ms) const { return e2e::Millis(ms * slowdown); }
    // How long a single key press is held: longer when the game's input is
    // slow to see it, but below the server's autorepeat delay (660 ms).
    e2e::Millis hold() const { return e2e::Millis(std::min(150 * slowdown, 500)); }
};

// A high-score table of ten scores of 0: a game that scores enters it at the
// top, and later ones below the scores they do not beat.
void write_beatable_table(e2e::GameDir& dir);

// Shortens the screens' long fixed waits (points screen, table build-up); the
// 50 ms paces stay real. The table still takes a second to build, longer than
// the Enter that ends the name entry is held, so that this Enter does not
// also end the table's wait.
inline constexpr double kRestScale = 0.05;

class Driver {
public:
    Driver(e2e::Session& game, const e2e::GameDir& dir, Pace pace = {});
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Menu, New game, a few hits, Esc, Continue, the game lost, the points
    // screen, a name typed, the table, Records from the menu, and Exit, up to
    // the window closing; the process's end is the caller's to wait for.
    // Stops at the first screen that does not come, with a test failure.
    void whole_session(const std::string& name);

    // From the menu: New game, shots until `score`, the game lost, the points
    // screen, the name entry (when the score enters the table) and the table,
    // back to the menu.
    void lost_game(int score, const std::string& name);

    void wait_for_menu(int selection);

    // A screen change, and how many sound calls the game had made when its
    // screen showed (the game's sound log, up to there).
    struct Mark {
        std::string change;  // "start-up", "New game", "Esc", "Continue", "the lost game", ...
        std::size_t soundCalls;
    };
    // The screen changes met so far, in order. whole_session() marks start-up,
    // New game, Esc, Continue, the lost game (its points screen), the menu
    // after it, Records, the menu after Records, and Exit (the window closed).
    const std::vector<Mark>& marks() const { return marks_; }

private:
    void mark(const std::string& change);
    void steps(std::initializer_list<std::function<void()>> all);
    void menu_to(int selection);
    int start_from_menu();  // Enter until a game shows; its score, -1 when none came
    void shoot_until(int score);
    void finish_lost_game(const std::string& name);
    int name_pictures_read() const;
    void type_name(const std::string& name);
    void dismiss_records();
    e2e::Image see(const std::function<bool(const e2e::Image&)>& holds, int ms, const std::string& what);
    bool shows(const e2e::Image& image, BITMAP* picture, BITMAP* unlike = nullptr) const;

    e2e::Session& game_;
    Pace pace_;
    FieldReader field_;
    BITMAP* menu_ = nullptr;
    BITMAP* nameEntry_ = nullptr;
    BITMAP* records_ = nullptr;
    int entryPicturesBefore_ = 0;  // name_pictures_read() when the last points screen showed
    std::vector<Mark> marks_;
};

// The game on a beatable table, with the screens' long waits shortened, and
// a driver for it at the usual pace. The window is the test's to wait for.
struct FullSpeedGame {
    FullSpeedGame();
    e2e::GameDir dir;
    e2e::Session game;
    Driver driver;
};

}  // namespace quality
