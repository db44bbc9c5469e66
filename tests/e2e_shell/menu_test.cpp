// The main menu driven with real key presses: the selection box, its ends,
// and Exit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "expected.h"
#include "harness.h"
#include "shown_picture.h"
#include "window.h"

namespace {

using expected::BLACK;
using expected::BOX_BLUE;
using expected::BOX_LEFT;
using expected::BOX_RIGHT;

// Five one-pixel outlines with one-pixel gaps, from the outer rectangle in,
// probed where the magenta panel of the background lets the box show: the
// left and right edges at mid-height, the top edges above the entry picture.
bool showsBox(const e2e::Image& image, int selection) {
    const int top = expected::box_top(selection), middle = top + expected::BOX_HEIGHT / 2;
    const int centre = (BOX_LEFT + BOX_RIGHT) / 2;
    for (int k = 0; k < expected::BOX_OUTLINES; ++k) {
        const int d = 2 * k;
        if (image.at(BOX_LEFT + d, middle) != BOX_BLUE || image.at(BOX_LEFT + d + 1, middle) != BLACK) return false;
        if (image.at(BOX_RIGHT - d, middle) != BOX_BLUE || image.at(BOX_RIGHT - d - 1, middle) != BLACK) return false;
        if (image.at(centre, top + d) != BOX_BLUE || image.at(centre, top + d + 1) != BLACK) return false;
    }
    return true;
}

// The box at `selection`, whole, and at no other entry.
bool showsOnlyBox(const e2e::Image& image, int selection) {
    return box_entry(image) == selection && showsBox(image, selection);
}

class Menu : public testing::Test {
protected:
    void start(e2e::Options options = {}) {
        game_ = std::make_unique<e2e::Session>(dir_, std::move(options));
        ASSERT_TRUE(game_->waitForWindow()) << game_->stderrText();
        ASSERT_TRUE(boxSettlesAt(1)) << "no box around New game after start-up; messages: "
                                     << testing::PrintToString(game_->messages());
    }

    // The clicks of the move sound so far.
    std::vector<e2e::SoundCall> clicks() const {
        std::vector<e2e::SoundCall> found;
        for (const auto& call : game_->soundCalls()) {
            if (call.kind == e2e::SoundCall::SAMPLE && call.file == "sounds/switch1.wav")
                found.push_back(call);
        }
        return found;
    }
    int moves() const { return static_cast<int>(clicks().size()); }

    e2e::Seen boxSettlesAt(int selection) {
        return game_->awaitScreen("the box at entry " + std::to_string(selection) + " alone",
                                  [&](const e2e::Image& i) { return showsOnlyBox(i, selection); });
    }

    // One pass sees the key: exactly one move.
    void step(KeySym key, int expectedSelection) {
        const int before = moves();
        ASSERT_TRUE(game_->pressUntil(key, [&] { return moves() > before; })) << "the box did not move";
        EXPECT_EQ(moves(), before + 1);
        EXPECT_TRUE(boxSettlesAt(expectedSelection)) << "box not at entry " << expectedSelection;
    }

    // Held across many passes at an end: no move, no click, the box stays.
    void holdAtEnd(KeySym key, int selection) {
        const int before = moves();
        // Proves that nothing happens: held for eight passes, and a pass more to show it.
        game_->keyDown(key);
        std::this_thread::sleep_for(e2e::Millis(400));
        game_->keyUp(key);
        std::this_thread::sleep_for(e2e::Millis(100));
        EXPECT_EQ(moves(), before);
        EXPECT_TRUE(showsOnlyBox(game_->capture(), selection));
    }

    e2e::GameDir dir_;
    std::unique_ptr<e2e::Session> game_;
};

TEST_F(Menu, BoxStartsAtNewGameMovesOneEntryPerPassAndStopsAtBothEnds) {
    ASSERT_NO_FATAL_FAILURE(start());
    // From the second pass on the entry pictures are stamped on the background.
    const ShownPicture newGame(dir_, "images/imagem_menu_1.bmp");
    const expected::Point at = expected::ENTRY_AT[expected::NEW_GAME];
    const e2e::Seen entries = game_->awaitScreen("the entry pictures on the menu",
                                                 [&](const e2e::Image& i) { return newGame.at(i, at.x, at.y); });
    ASSERT_TRUE(entries);
    e2e::saveScreenshot(entries.image, "menu");

    holdAtEnd(XK_Up, 1);  // no paused game: New game is the top
    step(XK_Down, 2);
    step(XK_Down, 3);
    holdAtEnd(XK_Down, 3);
    step(XK_Up, 2);
    step(XK_Up, 1);
    holdAtEnd(XK_Up, 1);
    EXPECT_TRUE(game_->running());
    EXPECT_TRUE(game_->messages().empty());
    for (const auto& click : clicks()) {
        EXPECT_EQ(std::vector<int>({click.volume, click.pan, click.frequency, click.loop}),
                  std::vector<int>({255, 255, 1000, 0}));
    }
}

TEST_F(Menu, HeldDownRunsToExitAndStops) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Proves that the box stops at Exit: held for ten passes, it moves only twice.
    game_->keyDown(XK_Down);
    std::this_thread::sleep_for(e2e::Millis(500));
    game_->keyUp(XK_Down);
    EXPECT_EQ(moves(), 2);
    EXPECT_TRUE(boxSettlesAt(3));
}

// Both arrows seen by one pass: the up move, when allowed, comes first and the
// down move tests the selection it left. Down goes first and up last, so that a
// pass seeing only one of them leaves the box where it is.
struct BothArrows {
    const char* name;
    int downSteps;  // from New game, before the chord
    int clicks;
    int selectionAfter;
};

void PrintTo(const BothArrows& c, std::ostream* out) { *out << c.name; }

class MenuBothArrows : public Menu, public testing::WithParamInterface<BothArrows> {};

TEST_P(MenuBothArrows, UpMoveRunsBeforeTheDownMove) {
    const BothArrows& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());
    for (int s = 1; s <= c.downSteps; ++s) step(XK_Down, 1 + s);
    const int before = moves();
    ASSERT_TRUE(game_->pressUntil({XK_Down, XK_Up}, [&] { return moves() > before; }))
        << "the box did not move";
    EXPECT_TRUE(game_->awaitThat(std::to_string(c.clicks) + " clicks from the pass that saw both arrows",
                                 [&] { return moves() >= before + c.clicks; }));
    // Proves that no further click comes from that pass.
    std::this_thread::sleep_for(e2e::Millis(100));
    EXPECT_EQ(moves(), before + c.clicks);
    EXPECT_TRUE(boxSettlesAt(c.selectionAfter));
}

INSTANTIATE_TEST_SUITE_P(OnePass, MenuBothArrows,
                         testing::Values(BothArrows{"AtNewGameOnlyDown", 0, 1, 2},
                                         BothArrows{"AtExitUpThenBackDown", 2, 2, 3}),
                         [](const testing::TestParamInfo<BothArrows>& info) {
                             return std::string(info.param.name);
                         });

// The same run with and without a command line: arguments change nothing.
class MenuExit : public Menu, public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(MenuExit, EnterOnExitClosesTheWindowAndEndsWithZero) {
    e2e::Options options;
    options.args = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(options));
    step(XK_Down, 2);
    step(XK_Down, 3);
    game_->keyDown(XK_Return);
    e2e::ExitStatus status = game_->waitForExit(e2e::Millis(5000));
    game_->keyUp(XK_Return);
    EXPECT_TRUE(status.finished && !status.signaled && status.code == 0) << status;
    EXPECT_FALSE(game_->hasWindow());
    EXPECT_TRUE(game_->messages().empty());
}

INSTANTIATE_TEST_SUITE_P(CommandLine, MenuExit,
                         testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"--help", "-w", "640x480",
                                                                  "images\\MENU2.bmp"}),
                         [](const testing::TestParamInfo<std::vector<std::string>>& info) {
                             return std::string(info.param.empty() ? "NoArguments" : "WithArguments");
                         });

}  // namespace
