// The play loop's start and end around Esc, on a memory screen: what the menu
// finds when the loop hands back, and what Continue and New game resume.
#include <gtest/gtest.h>

#include "menu/menu.h"
#include "play/balloon_field.h"
#include "play/play_loop.h"
#include "scores/points_screen.h"
#include "seams.h"
#include "shell/catalogue.h"
#include "shell/resources.h"

namespace {

class PlayLoop : public ::testing::Test {
protected:
    // The menu as start-up leaves it.
    void SetUp() override {
        start_headless_allegro();
        screen = create_bitmap(800, 600);
        a.menuBackground = load_picture(path::MENU_BACKGROUND);
        a.menuContinue = load_picture(path::MENU_CONTINUE);
        a.menuNewGame = load_picture(path::MENU_NEW_GAME);
        a.menuExit = load_picture(path::MENU_EXIT);
        a.menuRecords = load_picture(path::MENU_RECORDS);
        a.music = load_tune(path::MENU_TUNE);
        box = create_bitmap(800, 600);
        mouse_b = 0;
        mouse_x = 790;
        mouse_y = 590;
        key[KEY_ESC] = 1;  // every game below lasts one frame
    }
    void TearDown() override {
        key[KEY_ESC] = 0;
        for (BITMAP** picture : {&a.menuBackground, &a.menuContinue, &a.menuNewGame, &a.menuExit,
                                 &a.menuRecords, &a.mouseLayer, &a.sky, &box, &screen}) {
            release(*picture);
        }
        release(a.music);
        release(shot);
        release(sucess);
    }

    // Enter on the given menu entry, with Esc held through the first frame.
    void enter(int selection) {
        menu.selection = selection;
        menu.boxTop = 190 + 90 * selection;
        menu.boxBottom = menu.boxTop + 60;
        tuneCalls.clear();
        ASSERT_TRUE(play_loop(play, menu, a));
        // Menu tune stopped, play tune from its start, stopped, menu tune again.
        ASSERT_EQ(tuneCalls.size(), 4u);
        EXPECT_EQ(tuneCalls[0].tune, nullptr);
        EXPECT_NE(tuneCalls[1].tune, nullptr);
        EXPECT_EQ(tuneCalls[1].loop, 1);
        EXPECT_EQ(tuneCalls[2].tune, nullptr);
        EXPECT_EQ(tuneCalls[3].tune, a.music);
        EXPECT_EQ(tuneCalls[3].loop, 1);
    }

    void expect_menu_restored() {
        EXPECT_TRUE(play.paused);
        for (BITMAP* picture :
             {a.menuBackground, a.menuNewGame, a.menuExit, a.menuContinue, a.menuRecords, box}) {
            EXPECT_NE(picture, nullptr);
        }
        EXPECT_EQ(a.mouseLayer, nullptr);
        EXPECT_EQ(a.sky, nullptr);
        for (BITMAP* sprite : ballon) EXPECT_EQ(sprite, nullptr);
        EXPECT_NE(a.music, nullptr);
        EXPECT_EQ(menu.selection, 1);
        EXPECT_EQ(menu.boxTop, 280);
        EXPECT_EQ(menu.boxBottom, 340);
        // The box went to the screen around New game.
        EXPECT_EQ(getpixel(screen, 250, 300), makecol(80, 80, 255));
        EXPECT_EQ(getpixel(screen, 258, 300), makecol(80, 80, 255));
        EXPECT_EQ(getpixel(screen, 100, 100), makecol(0, 0, 0));
    }

    PlayState play;
    MenuState menu;
    MainAssets a;
};

TEST_F(PlayLoop, EscPausesContinueResumesNewGameResets) {
    enter(1);
    expect_menu_restored();
    EXPECT_EQ(play.balloonY[0], 592);  // spawned, drawn once, risen once
    const int x = play.balloonX[0];

    play.score = 120;  // as if the game had gone on
    play.lives = 3;
    play.balloonCount = 3;
    play.balloonY[1] = 200;
    play.balloonY[2] = 100;
    enter(0);
    expect_menu_restored();
    EXPECT_EQ(play.score, 120);
    EXPECT_EQ(play.lives, 3);
    EXPECT_EQ(play.balloonCount, 3);
    EXPECT_EQ(play.balloonX[0], x);
    EXPECT_EQ(play.balloonY[0], 584);
    EXPECT_EQ(play.balloonY[1], 190);
    EXPECT_EQ(play.balloonY[2], 88);

    enter(1);
    expect_menu_restored();
    EXPECT_EQ(play.score, 0);
    EXPECT_EQ(play.lives, 5);
    EXPECT_EQ(play.balloonCount, 1);
    EXPECT_EQ(play.slot, 0);
    EXPECT_EQ(play.balloonY[0], 592);
}

// The last life goes in the first frame; a score of 0 makes no record.
TEST_F(PlayLoop, LostGameEndsInAFreshMenu) {
    for (bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc held in the last frame" : "no Esc");
        play = PlayState{};
        play.paused = true;  // a game left earlier, continued now
        menu.firstSelectable = 0;
        play.lives = 1;
        play.balloonY[0] = -1;
        key[KEY_ESC] = esc;
        menu.selection = 0;
        tuneCalls.clear();
        messageTexts.clear();
        ASSERT_TRUE(play_loop(play, menu, a));

        EXPECT_TRUE(messageTexts.empty());
        EXPECT_FALSE(play.paused);
        EXPECT_FALSE(play.lost);
        EXPECT_EQ(play.score, 0);
        EXPECT_EQ(play.lives, 5);
        EXPECT_EQ(play.balloonCount, 1);
        EXPECT_EQ(play.slot, 0);
        EXPECT_EQ(menu.firstSelectable, 1);
        EXPECT_EQ(menu.selection, 1);
        for (BITMAP* picture : number) EXPECT_EQ(picture, nullptr);
        EXPECT_EQ(tela, nullptr);
        EXPECT_EQ(frase_1, nullptr);
        EXPECT_EQ(frase_2, nullptr);
        for (BITMAP* sprite : ballon) EXPECT_EQ(sprite, nullptr);
        EXPECT_EQ(a.mouseLayer, nullptr);
        // Play tune, then the end tune through both screens, then the menu tune.
        ASSERT_EQ(tuneCalls.size(), 6u);
        for (int stop : {0, 2, 4}) EXPECT_EQ(tuneCalls[stop].tune, nullptr);
        for (int start : {1, 3, 5}) {
            EXPECT_NE(tuneCalls[start].tune, nullptr);
            EXPECT_EQ(tuneCalls[start].loop, 1);
        }
        EXPECT_EQ(tuneCalls[5].tune, a.music);
    }
}

}  // namespace
