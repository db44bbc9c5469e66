// Whole games in a private X server, played as a person would: by looking at
// the window for the balloons and the heads-up display, aiming and shooting.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "expected.h"
#include "field_reader.h"
#include "harness.h"
#include "window.h"

namespace {

using e2e::Millis;
constexpr Point kParking{700, 460};  // out of the balloons' way and off the display

int count_calls(const e2e::Session& game, const std::string& file) {
    const auto calls = game.soundCalls();
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const e2e::SoundCall& c) { return c.file == file; }));
}

// The menu with the selection box around `entry`.
auto box_at(int entry) {
    return [entry](const e2e::Image& i) { return box_entry(i) == entry; };
}

bool points_prompt(const e2e::Image& image) {
    return read_text(image, expected::POINTS_PROMPT_AT, 33, expected::POINTS_RED) == expected::PROMPT;
}

class PlayedGame : public ::testing::Test {
protected:
    PlayedGame() : game(dir, options()), field(dir) {}

    static e2e::Options options() {
        e2e::Options o;
        o.restScale = 0.3;  // the points screen's pauses, shortened
        return o;
    }

    // From the menu shown at start-up into the first frame of a new game.
    void start_new_game() {
        ASSERT_TRUE(game.waitForWindow());
        ASSERT_TRUE(game.awaitScreen("the menu with the box at New game", box_at(expected::NEW_GAME)));
        aim(kParking);
        game.tap(XK_Return);
        ASSERT_TRUE(game.awaitScreen("the heads-up display after Enter on New game", in_play));
    }

    void aim(Point at) {
        game.moveTo(at.x, at.y);
        pointer = at;
    }

    // The crosshair follows on the next frames: wait for them before looking past it.
    void park() {
        aim(kParking);
        for (int frame = 0; frame < 3; ++frame) {
            const e2e::Image before = game.capture();
            ASSERT_TRUE(game.awaitScreen("the next frame",
                                         [&](const e2e::Image& i) { return i.pixels != before.pixels; }));
        }
    }

    Hud hud() { return FieldReader::hud(game.capture()); }

    // Aims at the highest balloon and holds the button until the score moves.
    // Returns the score shown after the hit, or -1 when no hit came in time.
    int shoot(Millis timeout = Millis(8000)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            const e2e::Image image = game.capture();
            const int before = FieldReader::hud(image).score;
            const std::optional<Point> target = field.balloon(image, pointer);
            if (!target || before < 0) {
                std::this_thread::sleep_for(Millis(30));
                continue;
            }
            // The hit rectangle reaches 40 px left and 30 px above the sprite's
            // corner; aiming high leaves room for the rise before the next frame.
            aim({target->x - 5, target->y - 20});
            game.buttonDown();
            const e2e::Image after = game.waitForScreen(
                [&](const e2e::Image& i) { return FieldReader::hud(i).score > before; }, Millis(600));
            game.buttonUp();
            park();
            if (testing::Test::HasFatalFailure()) return -1;
            if (!after.empty()) return FieldReader::hud(after).score;
        }
        return -1;
    }

    e2e::GameDir dir;
    e2e::Session game;
    FieldReader field;
    Point pointer{400, 300};
};

TEST_F(PlayedGame, ShootPauseAndContinue) {
    start_new_game();
    EXPECT_EQ(hud().score, 0);
    EXPECT_EQ(hud().lives, 5);

    for (int target : {10, 20, 30, 40, 50}) ASSERT_EQ(shoot(), target) << "each hit scores 10";
    const auto calls = game.soundCalls();
    auto heard = [&](const char* file, int volume, int pan) {
        return std::any_of(calls.begin(), calls.end(), [&](const e2e::SoundCall& c) {
            return c.kind == e2e::SoundCall::SAMPLE && c.file == file && c.volume == volume && c.pan == pan &&
                   c.frequency == 1000 && c.loop == 0;
        });
    };
    EXPECT_TRUE(heard("sounds/Blow4.wav", 120, 120));
    EXPECT_TRUE(heard("sounds/item1.wav", 255, 255));
    EXPECT_GE(count_calls(game, "sounds/item1.wav"), 5);

    // At 50 points a second balloon joins.
    const e2e::Seen two = game.awaitScreen(
        "a second balloon after 50 points",
        [&](const e2e::Image& i) {
            const std::vector<Point> shown = field.balloons(i, pointer);
            return shown.size() == 2 && shown[1].y < 440;  // both well in view, for the picture
        },
        Millis(6000));
    ASSERT_TRUE(two);
    e2e::saveScreenshot(two.image, "play");

    // Pause while a balloon is well inside the window.
    std::optional<Point> before;
    const e2e::Seen high = game.awaitScreen("a balloon halfway up", [&](const e2e::Image& i) {
        before = field.balloon(i, pointer);
        return before && before->y > 150 && before->y < 400;
    });
    ASSERT_TRUE(high);
    const int livesBefore = FieldReader::hud(high.image).lives;
    const int playTunes = count_calls(game, "sounds/knowyourenemy.mid");

    game.keyDown(XK_Escape);
    const e2e::Seen left =
        game.awaitScreen("the game left after Esc", [](const e2e::Image& i) { return !in_play(i); });
    game.keyUp(XK_Escape);
    ASSERT_TRUE(left);
    ASSERT_TRUE(game.awaitScreen("the menu with the box at New game", box_at(expected::NEW_GAME)));

    // Continue is on offer above New game.
    game.tap(XK_Up);
    ASSERT_TRUE(game.awaitScreen("the box at Continue", box_at(expected::CONTINUE)));
    game.tap(XK_Return);
    const e2e::Seen seen = game.awaitScreen("the game resumed by Continue", in_play);
    ASSERT_TRUE(seen);
    const e2e::Image& resumed = seen.image;
    EXPECT_EQ(FieldReader::hud(resumed).score, 50);
    EXPECT_EQ(FieldReader::hud(resumed).lives, livesBefore);
    // The same balloon goes on rising from where it was, not from the bottom.
    const std::vector<Point> after = field.balloons(resumed, pointer);
    EXPECT_TRUE(std::any_of(after.begin(), after.end(),
                            [&](const Point& p) { return p.y <= before->y && p.y >= before->y - 120; }))
        << "no balloon near where one was at (" << before->x << ", " << before->y << ")";
    EXPECT_EQ(count_calls(game, "sounds/knowyourenemy.mid"), playTunes + 1) << "the play tune starts again";
}

TEST_F(PlayedGame, FiveEscapesLoseTheGame) {
    start_new_game();
    for (int lives = 4; lives >= 1; --lives) {
        ASSERT_TRUE(game.awaitScreen(
            "the lives to fall to " + std::to_string(lives),
            [&](const e2e::Image& i) { return FieldReader::hud(i).lives == lives; }, Millis(8000)));
    }
    // The fifth escape ends the game: the end tune, then the points screen.
    ASSERT_TRUE(game.awaitScreen(
        "the end of the game after the fifth escape", [](const e2e::Image& i) { return !in_play(i); },
        Millis(8000)));
    const auto calls = game.soundCalls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const e2e::SoundCall& c) {
        return c.kind == e2e::SoundCall::MIDI && c.file == "sounds/dbz2-fim.mid" && c.loop == 1;
    }));

    // Enter once the score is shown; a score of 0 makes no record, so the
    // records screen ends by itself and the menu returns with New game selected.
    ASSERT_TRUE(game.awaitScreen("the points screen's prompt", points_prompt, Millis(6000)));
    EXPECT_EQ(count_calls(game, "sounds/Explosion4.wav"), 1);
    game.tap(XK_Return, Millis(60));
    ASSERT_TRUE(game.awaitScreen("the menu with the box at New game after the lost game",
                                 box_at(expected::NEW_GAME), Millis(6000)));
    EXPECT_TRUE(game.opened("docs/Register_File.dat"));
    EXPECT_EQ(count_calls(game, "sounds/z-velmora.mid"), 2) << "the menu tune again";

    // No game to continue: Up stays on New game. Proves that the box does not
    // move: a few passes with Up seen, and it is still there.
    game.tap(XK_Up);
    std::this_thread::sleep_for(Millis(300));
    EXPECT_EQ(box_entry(game.capture()), expected::NEW_GAME);
    EXPECT_TRUE(game.running());
}

}  // namespace
