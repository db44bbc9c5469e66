// One whole session of the game's own main, on a memory screen: every screen
// is visited, and every picture, sound and tune the game loads or makes is
// counted (resource_count.h). When the player leaves, nothing may be held any
// more, and no tune or sound may have been loaded over one still held.
//
// main is compiled into this executable as run_game. Link seams stand for the
// start-up and shutdown of the library (there is no display), and a scripted
// player takes the game's pauses (rest) and its requests for typed keys to
// look at the screen and set key[].
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "expected.h"
#include "harness.h"
#include "menu_box.h"
#include "resource_count.h"
#include "screen_text.h"
#include "seams.h"
#include "shell/lifecycle.h"
#include "tables.h"

int run_game();  // the game's main

namespace {

// A pause of the game: rest(ms), or the name entry asking for a key (ms -1).
struct Pause {
    int ms;
};

// Something the player waits for, and what they do once it is on screen.
struct Step {
    const char* awaited;
    std::function<bool(const Pause&)> seen;
    std::function<void()> act;
};

int deinitCalls = 0;

bool in_play() {
    const int length = static_cast<int>(std::strlen(expected::SCORE_LABEL));
    return read_text(ink_of(screen, expected::HUD_RED), expected::SCORE_AT.x, expected::SCORE_AT.y,
                     expected::FONT_CELL, length) == expected::SCORE_LABEL;
}

bool menu_at(const Pause& p, int selection) { return p.ms == 50 && !in_play() && box_entry(screen) == selection; }

// Exactly these of the keys the session uses are down.
void hold(std::initializer_list<int> keys) {
    for (int k : {KEY_ENTER, KEY_ESC, KEY_UP, KEY_DOWN}) key[k] = 0;
    for (int k : keys) key[k] = 1;
}

void type(int scancode, int character) { buffer_key(scancode, character); }

class Player {
public:
    explicit Player(std::vector<Step> steps) : steps_(std::move(steps)) {}

    void pause(const Pause& p) {
        // A game that stopped answering would pause forever: end it here.
        if (++pauses_ > kMaxPauses) {
            throw std::runtime_error("the game paused " + std::to_string(kMaxPauses) + " times waiting for " +
                                     awaiting());
        }
        if (next_ < steps_.size() && steps_[next_].seen(p)) steps_[next_++].act();
    }

    bool done() const { return next_ == steps_.size(); }
    std::string awaiting() const { return done() ? "nothing more" : steps_[next_].awaited; }

private:
    static constexpr int kMaxPauses = 5000;  // the session takes about 700
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int pauses_ = 0;
};

Player* player = nullptr;

void paused(const Pause& p) {
    if (player) player->pause(p);
}

// The folder the game plays in, for the length of the test.
struct WorkingDirectory {
    explicit WorkingDirectory(const std::string& folder) : before(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingDirectory() { std::filesystem::current_path(before); }
    std::filesystem::path before;
};

// Menu, New game, Esc, Continue, the game lost with nobody shooting, the points
// screen, a name typed into the table, Records from the menu, and Exit.
std::vector<Step> whole_session() {
    auto menu = [](int selection) { return [selection](const Pause& p) { return menu_at(p, selection); }; };
    auto playing = [](const Pause& p) { return p.ms == 50 && in_play(); };
    auto rest_of = [](int ms) { return [ms](const Pause& p) { return p.ms == ms; }; };
    auto asks_for_key = [](const Pause& p) { return p.ms == -1; };
    return {
        {"the menu at start-up", menu(1), [] { hold({KEY_ENTER}); }},
        {"a new game", playing, [] { hold({KEY_ESC}); }},
        {"the menu after Esc", menu(1), [] { hold({KEY_UP}); }},
        {"Continue selected", menu(0), [] { hold({KEY_ENTER}); }},
        {"the game continued", playing, [] { hold({}); }},
        {"the points screen", rest_of(3000), [] {}},
        // The entry throws its first key away: the Enter that ended the points screen.
        {"the name entry", asks_for_key, [] { type(KEY_ENTER, '\r'); }},
        {"the name entry's first key", asks_for_key, [] { type(KEY_Q, 'q'); }},
        {"the name entry's second key", asks_for_key,
         [] {
             hold({KEY_ENTER});
             type(KEY_ENTER, '\r');
         }},
        {"the table with the new name", rest_of(200), [] { hold({}); }},
        {"the menu after the lost game", menu(1), [] { hold({KEY_DOWN}); }},
        {"Records selected", menu(2), [] { hold({KEY_ENTER}); }},
        {"the stored table", rest_of(200), [] { hold({}); }},
        {"the menu after Records", menu(2), [] { hold({KEY_DOWN}); }},
        {"Exit selected", menu(3), [] { hold({KEY_ENTER}); }},
    };
}

TEST(Session, EverythingLoadedIsReleasedByExit) {
    e2e::GameDir dir;
    dir.write("docs/Register_File.dat", tables::kLow);  // a game lost without a hit enters it
    const WorkingDirectory inCopy(dir.root());
    start_headless_allegro();
    screen = create_bitmap_ex(32, 800, 600);
    mouse_x = 790;  // away from the balloons, and the button stays up
    mouse_y = 590;
    mouse_b = 0;
    Player script(whole_session());
    player = &script;
    // The name entry asks for a key: a pause of the game like any other.
    onEmptyBuffer = [] { paused({-1}); };
    resources::reset();

    int status = -1;
    try {
        status = run_game();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    player = nullptr;
    const std::vector<std::string> messages = messageTexts;
    reset_stand_ins();

    EXPECT_TRUE(script.done()) << "the session ended while waiting for " << script.awaiting();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(deinitCalls, 1);
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(resources::describe(resources::held()), "") << "still held at Exit";
    EXPECT_EQ(resources::faults(), std::vector<std::string>{});

    // The counts see the game's own calls: each tune and sound, as often as
    // this session needs it.
    const std::vector<std::pair<std::string, int>> expectedLoads = {
        {"sounds/z-velmora.mid", 4},      // start-up, back from Esc, the lost game and Records
        {"sounds/knowyourenemy.mid", 2},  // New game, Continue
        {"sounds/dbz2-fim.mid", 2},       // the lost game, Records
        {"sounds/switch1.wav", 1},       {"sounds/Blow4.wav", 1},   {"sounds/item1.wav", 1},
        {"sounds/Explosion4.wav", 1},    {"sounds/Cursor2.wav", 2},  // both records screens
    };
    for (const auto& [file, count] : expectedLoads) EXPECT_EQ(resources::loads(file), count) << file;
}

}  // namespace

// --- link seams: the library's start and end, and its pauses

bool init() {
    start_headless_allegro();
    return screen != nullptr;
}

void deinit() { ++deinitCalls; }

void rest(unsigned int ms) { paused({static_cast<int>(ms)}); }
