// The play loop's start and end around Esc, on a memory screen: what the menu
// finds when the loop hands back, and what Continue and New game resume.
#include <gtest/gtest.h>

#include "expected.h"
#include "menu/menu.h"
#include "menu_box.h"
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
        screen = create_bitmap(expected::WINDOW_WIDTH, expected::WINDOW_HEIGHT);
        a.menuBackground = load_picture(path::MENU_BACKGROUND);
        a.menuContinue = load_picture(path::MENU_CONTINUE);
        a.menuNewGame = load_picture(path::MENU_NEW_GAME);
        a.menuExit = load_picture(path::MENU_EXIT);
        a.menuRecords = load_picture(path::MENU_RECORDS);
        a.music = load_tune(path::MENU_TUNE);
        create_box();
        mouse_b = 0;
        mouse_x = 790;
        mouse_y = 590;
        key[KEY_ESC] = 1;  // every game below lasts one frame
    }
    void TearDown() override {
        key[KEY_ESC] = 0;
        for (BITMAP** picture : {&a.menuBackground, &a.menuContinue, &a.menuNewGame, &a.menuExit,
                                 &a.menuRecords, &a.mouseLayer, &a.sky, &screen}) {
            release(*picture);
        }
        release_box();
        release(a.music);
        release_effect_sounds();
    }

    // Enter on the given menu entry, with Esc held through the first frame.
    void enter(int selection) {
        select_entry(menu, selection);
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
        EXPECT_EQ(menu.selection, expected::NEW_GAME);
        EXPECT_EQ(menu.boxTop, expected::box_top(expected::NEW_GAME));
        EXPECT_EQ(menu.boxBottom, expected::box_top(expected::NEW_GAME) + expected::BOX_HEIGHT);
        // The box went to the screen around New game, its innermost outline too.
        EXPECT_EQ(box_entry(screen), expected::NEW_GAME);
        const int innermost = expected::BOX_LEFT + 2 * (expected::BOX_OUTLINES - 1);
        EXPECT_EQ(getpixel(screen, innermost, expected::box_top(expected::NEW_GAME) + expected::BOX_HEIGHT / 2),
                  makecol_of(expected::BOX_BLUE));
        EXPECT_EQ(getpixel(screen, 100, 100), makecol_of(expected::BLACK));
    }

    PlayState play;
    MenuState menu;
    MainAssets a;
};

TEST_F(PlayLoop, EscPausesContinueResumesNewGameResets) {
    enter(expected::NEW_GAME);
    expect_menu_restored();
    EXPECT_EQ(play.balloonY[0], 592);  // spawned, drawn once, risen once
    const int x = play.balloonX[0];

    play.score = 120;  // as if the game had gone on
    play.lives = 3;
    play.balloonCount = 3;
    play.balloonY[1] = 200;
    play.balloonY[2] = 100;
    enter(expected::CONTINUE);
    expect_menu_restored();
    EXPECT_EQ(play.score, 120);
    EXPECT_EQ(play.lives, 3);
    EXPECT_EQ(play.balloonCount, 3);
    EXPECT_EQ(play.balloonX[0], x);
    EXPECT_EQ(play.balloonY[0], 584);
    EXPECT_EQ(play.balloonY[1], 190);
    EXPECT_EQ(play.balloonY[2], 88);

    enter(expected::NEW_GAME);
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
        menu.firstSelectable = expected::CONTINUE;
        play.lives = 1;
        play.balloonY[0] = -1;
        key[KEY_ESC] = esc;
        select_entry(menu, expected::CONTINUE);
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
        EXPECT_EQ(menu.firstSelectable, expected::NEW_GAME);
        EXPECT_EQ(menu.selection, expected::NEW_GAME);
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
