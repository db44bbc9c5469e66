// Start-up failures and the ways out of the program, seen from outside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "shell/catalogue.h"

namespace {

// All five pictures, including the one a case removes: the Background case deletes
// images/MENU2.bmp and still expects it here, so opened() has to count an attempt that failed.
const std::vector<std::string> kMenuPictureFiles = {"images/MENU2.bmp", "images/imagem_menu_3.bmp",
                                                    "images/imagem_menu_1.bmp", "images/imagem_menu_2.bmp",
                                                    "images/imagem_menu_4.bmp"};

// One row of the table of missing files. The three lists of opened and unopened files pin down
// where start-up stops: what was tried before the message, and what must stay untouched after it.
struct StartupFailure {
    const char* name;
    std::vector<std::string> missing;
    Message message;
    std::vector<std::string> stillOpened;  // a group is loaded whole before its one test
    std::vector<std::string> neverOpened;
    std::string neverOpenedPrefix;  // e.g. no sound file at all
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StartupFailure; without it a failing case would be printed as raw bytes.
void PrintTo(const StartupFailure& c, std::ostream* out) { *out << c.name; }

class StartupFailureTest : public testing::TestWithParam<StartupFailure> {};

TEST_P(StartupFailureTest, ShowsItsMessageOnceAndEndsWithOne) {
    const StartupFailure& c = GetParam();
    e2e::GameDir dir;
    // The files must go before the Session is made, because its constructor starts the game in
    // this folder.
    for (const auto& file : c.missing) dir.remove(file);
    e2e::Session game(dir);

    e2e::ExitStatus status = game.waitForExit();
    EXPECT_TRUE(status.finished && !status.signaled && status.code == 1) << status;
    // Comparing the whole list also fails on a second message or a different one.
    EXPECT_EQ(game.messages(), std::vector<std::string>{message_text(c.message)});
    for (const auto& file : c.stillOpened) EXPECT_TRUE(game.opened(file)) << file;
    for (const auto& file : c.neverOpened) EXPECT_FALSE(game.opened(file)) << file;
    // An empty prefix matches at position 0 of every name, so without this guard the cases that
    // give none would fail on each opened file.
    if (!c.neverOpenedPrefix.empty()) {
        // Searching back from position 0 can match only there, which makes this a starts-with
        // test: for "sounds/", "sounds/switch1.wav" gives 0 and fails, while "images/mira.bmp"
        // gives npos and passes.
        for (const auto& file : game.openedFiles()) EXPECT_NE(file.rfind(c.neverOpenedPrefix, 0), 0u) << file;
    }
}

// What start-up loads once the menu pictures have passed their test; a missing picture must stop
// it before any of these.
const std::vector<std::string> kAfterMenuPictures = {"images/mira.bmp", "sounds/switch1.wav",
                                                     "sounds/z-velmora.mid"};

// The rows follow the loading order: menu pictures, crosshair, sounds. Each single-sound row
// expects the other sound to be opened too, so testing after the first load would break one of
// them. The name in each row becomes the test's suffix, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    MissingFiles, StartupFailureTest,
    testing::Values(
        StartupFailure{
            "Background", {"images/MENU2.bmp"}, MSG_MENU_PICTURES, kMenuPictureFiles, kAfterMenuPictures, ""},
        StartupFailure{"Continue",
                       {"images/imagem_menu_3.bmp"},
                       MSG_MENU_PICTURES,
                       kMenuPictureFiles,
                       kAfterMenuPictures,
                       ""},
        StartupFailure{"NewGame",
                       {"images/imagem_menu_1.bmp"},
                       MSG_MENU_PICTURES,
                       kMenuPictureFiles,
                       kAfterMenuPictures,
                       ""},
        StartupFailure{
            "Exit", {"images/imagem_menu_2.bmp"}, MSG_MENU_PICTURES, kMenuPictureFiles, kAfterMenuPictures, ""},
        StartupFailure{"Records",
                       {"images/imagem_menu_4.bmp"},
                       MSG_MENU_PICTURES,
                       kMenuPictureFiles,
                       kAfterMenuPictures,
                       ""},
        StartupFailure{"Crosshair", {"images/mira.bmp"}, MSG_CROSSHAIR, {"images/mira.bmp"}, {}, "sounds/"},
        StartupFailure{"MoveSound", {"sounds/switch1.wav"}, MSG_INITIAL_SOUNDS, {"sounds/z-velmora.mid"}, {}, ""},
        StartupFailure{"MenuTune", {"sounds/z-velmora.mid"}, MSG_INITIAL_SOUNDS, {"sounds/switch1.wav"}, {}, ""},
        StartupFailure{"BothSounds",
                       {"sounds/switch1.wav", "sounds/z-velmora.mid"},
                       MSG_INITIAL_SOUNDS,
                       {"sounds/switch1.wav", "sounds/z-velmora.mid"},
                       {},
                       ""}),
    [](const testing::TestParamInfo<StartupFailure>& info) { return std::string(info.param.name); });

// Nothing can be shown in the game without a window: the library writes the
// message to standard output, and the program ends normally with 1.
TEST(NoWindow, WithoutDisplayTheMessageGoesToStandardOutput) {
    e2e::GameDir dir;
    e2e::Options options;
    options.noDisplay = true;
    e2e::Session game(dir, options);

    e2e::ExitStatus status = game.waitForExit();
    EXPECT_TRUE(status.finished && !status.signaled && status.code == 1) << status;
    // A search, not an equality, so other output around the message is allowed.
    EXPECT_NE(game.stdoutText().find(message_text(MSG_NO_WINDOW)), std::string::npos) << game.stdoutText();
    EXPECT_TRUE(game.messages().empty());
    // The first menu picture stays unopened, which shows that the window is tried before the
    // pictures are loaded.
    EXPECT_FALSE(game.opened("images/MENU2.bmp"));
}

TEST(NoWindow, RefusedWindowShowsTheMessageBoxAndEndsWithOne) {
    e2e::GameDir dir;
    e2e::Options options;
    // The preloaded set_gfx_mode takes the library's place and returns -1 on each call. The
    // display itself still works, so here the message arrives as a box and not on standard output.
    options.env = {{"LD_PRELOAD", NO_WINDOW_SHIM}};
    e2e::Session game(dir, options);

    e2e::ExitStatus status = game.waitForExit();
    EXPECT_TRUE(status.finished && !status.signaled && status.code == 1) << status;
    EXPECT_EQ(game.messages(), std::vector<std::string>{message_text(MSG_NO_WINDOW)});
    EXPECT_FALSE(game.opened("images/MENU2.bmp"));
}

}  // namespace
