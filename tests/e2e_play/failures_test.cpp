// A missing file on the play path: its message, word for word, and exit code 1.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "expected.h"
#include "field_reader.h"
#include "harness.h"
#include "shell/catalogue.h"
#include "window.h"

namespace {

using e2e::Millis;

bool box_at_new_game(const e2e::Image& i) { return box_entry(i) == expected::NEW_GAME; }

struct Missing {
    const char* file;
    Message message;
};

// GoogleTest prints a parameter with this operator, so a failing case shows its file name.
std::ostream& operator<<(std::ostream& out, const Missing& m) { return out << m.file; }

// Holds no state of its own: each case makes its own game folder, so a file removed for one case
// is still there for the next.
class MissingPlayFile : public ::testing::TestWithParam<Missing> {};

// The menu works; choosing New game meets the missing file.
TEST_P(MissingPlayFile, EndsThePlayWithItsMessage) {
    e2e::GameDir dir;
    // Removed before the launch, yet the menu must still appear: the file may only be missed once
    // New game is chosen.
    dir.remove(GetParam().file);
    e2e::Session game(dir);
    ASSERT_TRUE(game.waitForWindow());
    ASSERT_TRUE(game.awaitScreen("the menu with the box at New game", box_at_new_game));
    // Held down until the process has ended, rather than tapped, so the press lasts as long as the
    // game may need to notice it.
    game.keyDown(XK_Return);
    const e2e::ExitStatus status = game.waitForExit();
    game.keyUp(XK_Return);
    EXPECT_EQ(status.code, 1) << status;
    // Compares the whole list, so a second message fails the test just as a wrong one does.
    EXPECT_EQ(game.messages(), std::vector<std::string>{message_text(GetParam().message)});
}

INSTANTIATE_TEST_SUITE_P(PlayFiles, MissingPlayFile,
                         ::testing::Values(Missing{"sounds/knowyourenemy.mid", MSG_PLAY_TUNE},
                                           Missing{"images/buffer.bmp", MSG_MOUSE_LAYER},
                                           Missing{"images/ballon_cinza.bmp", MSG_BALLOONS},
                                           Missing{"images/ballon_red.bmp", MSG_BALLOONS},
                                           Missing{"images/ballon_green.bmp", MSG_BALLOONS},
                                           Missing{"images/sky.bmp", MSG_SKY},
                                           Missing{"sounds/Blow4.wav", MSG_EFFECTS},
                                           Missing{"sounds/item1.wav", MSG_EFFECTS}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and they must be unique: "sounds/Blow4.wav" becomes
                             // "sounds_Blow4_wav".
                             std::string name = info.param.file;
                             for (char& c : name) {
                                 // The cast matters because isalnum is undefined for negative char
                                 // values.
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// Files that go missing while a game runs.
class MissingInPlay : public ::testing::Test {
protected:
    // Returns once the heads-up display shows, so what a test does next happens during play. Files
    // removed before this call are already missing at launch.
    void start(e2e::Options options = {}) {
        game = std::make_unique<e2e::Session>(dir, options);
        ASSERT_TRUE(game->waitForWindow());
        ASSERT_TRUE(game->awaitScreen("the menu with the box at New game", box_at_new_game));
        game->moveTo(700, 460);
        game->tap(XK_Return);
        ASSERT_TRUE(game->awaitScreen("the heads-up display after Enter on New game", in_play));
    }

    // Declared before the session, so it is destroyed after it and the folder outlasts the game
    // running in it.
    e2e::GameDir dir;
    std::unique_ptr<e2e::Session> game;
};

TEST_F(MissingInPlay, SkyDeletedDuringAGame) {
    start();
    // The sky was there when play began, so the expected exit depends on the game opening the
    // picture again while it runs.
    dir.remove("images/sky.bmp");
    const e2e::ExitStatus status = game->waitForExit(Millis(3000));
    EXPECT_EQ(status.code, 1) << status;
    EXPECT_EQ(game->messages(), std::vector<std::string>{message_text(MSG_SKY)});
}

// Nobody shoots: five balloons escape, and the end tune is missing when the game is lost.
TEST_F(MissingInPlay, EndTuneAtTheLostGame) {
    // Gone from the launch on, but start() must still reach play: the tune is needed only at the
    // end.
    dir.remove("sounds/dbz2-fim.mid");
    start();
    // Ten times the sky test's wait, since the balloons first have to escape.
    const e2e::ExitStatus status = game->waitForExit(Millis(30000));
    EXPECT_EQ(status.code, 1) << status;
    EXPECT_EQ(game->messages(), std::vector<std::string>{message_text(MSG_END_TUNE)});
    EXPECT_FALSE(game->opened("images/menu_points.bmp")) << "the points screen must not start";
}

}  // namespace
