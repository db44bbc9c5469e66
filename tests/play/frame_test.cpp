// Single frames of play on a memory screen, with the game's own files.
#include "play/frame.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "expected.h"
#include "play/balloon_field.h"
#include "screen_text.h"
#include "seams.h"
#include "shell/catalogue.h"
#include "shell/resources.h"

namespace {

using expected::LIVES_AT;
using expected::SCORE_AT;

bool same_colour(int a, int b) {
    return getr32(a) == getr32(b) && getg32(a) == getg32(b) && getb32(a) == getb32(b);
}

// The heads-up display's two lines.
std::string score_line(int score) { return expected::SCORE_LABEL + std::to_string(score); }
std::string lives_line(int lives) { return expected::LIVES_LABEL + std::to_string(lives); }

class PlayFrame : public ::testing::Test {
protected:
    void SetUp() override {
        start_headless_allegro();
        screen = create_bitmap(expected::WINDOW_WIDTH, expected::WINDOW_HEIGHT);
        clear_to_color(screen, makecol_of(expected::BLACK));
        assets.mouseLayer = load_picture(path::MOUSE_LAYER);
        ASSERT_NE(assets.mouseLayer, nullptr);
        load();
        sampleCalls.clear();
        messageTexts.clear();
        mouse_b = 0;
        mouse_x = 790;
        mouse_y = 590;
        key[KEY_ESC] = 0;
    }
    void TearDown() override {
        release_balloons();
        release(assets.mouseLayer);
        release(assets.sky);
        release(assets.menuContinue);
        release(screen);
        release_effect_sounds();
        mouse_b = 0;
        key[KEY_ESC] = 0;
    }

    void place(int slot, int x, int y) {
        play.balloonX[slot] = x;
        play.balloonY[slot] = y;
    }

    // The text in the built-in font at `at`: every glyph pixel in the HUD's
    // red and no other pixel of its cells (and the cell after it) red.
    ::testing::AssertionResult shows(expected::Point at, const std::string& text) const {
        const int x = at.x, y = at.y;
        const int width = text_length(font, text.c_str()) + expected::FONT_CELL;
        BITMAP* glyphs = create_bitmap(width, 8);
        clear_to_color(glyphs, 0);
        textout_ex(glyphs, font, text.c_str(), 0, 0, makecol(255, 255, 255), -1);
        int wrong = 0;
        for (int gy = 0; gy < 8; ++gy) {
            for (int gx = 0; gx < width; ++gx) {
                const bool ink = getpixel(glyphs, gx, gy) != 0;
                wrong += ink != same_colour(getpixel(screen, x + gx, y + gy), makecol_of(expected::HUD_RED));
            }
        }
        destroy_bitmap(glyphs);
        if (wrong == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << wrong << " pixels differ from \"" << text << "\"";
    }

    PlayState play;
    MainAssets assets;
};

TEST_F(PlayFrame, BalloonsUnderTheDisplayUnderThePointer) {
    place(0, 0, 0);  // the balloon's body lies under the heads-up display
    // What the library would have drawn of the pointer onto the mouse layer.
    rectfill(assets.mouseLayer, 40, 40, 60, 60, makecol(0, 0, 200));
    ASSERT_TRUE(play_frame(play, assets));

    EXPECT_TRUE(shows(SCORE_AT, score_line(0)));
    EXPECT_TRUE(shows(LIVES_AT, lives_line(5)));
    EXPECT_TRUE(same_colour(getpixel(screen, 50, 50), makecol(0, 0, 200)));
    // The balloon shows where neither the text nor the pointer covers it.
    BITMAP* sprite = ballon[0];
    int shown = 0;
    for (int y = 30; y < 40; ++y) {
        for (int x = 0; x < sprite->w; ++x) {
            const int pixel = getpixel(sprite, x, y);
            if (same_colour(pixel, makecol_of(expected::MASK))) continue;
            EXPECT_TRUE(same_colour(getpixel(screen, x, y), pixel)) << x << ", " << y;
            ++shown;
        }
    }
    EXPECT_GT(shown, 20);
    // The sky elsewhere, the mouse layer's mask colour left out.
    BITMAP* sky = load_picture(path::SKY);
    ASSERT_NE(sky, nullptr);
    for (const auto& [x, y] : {std::pair{700, 500}, {400, 100}, {799, 599}}) {
        EXPECT_TRUE(same_colour(getpixel(screen, x, y), getpixel(sky, x, y))) << x << ", " << y;
    }
    destroy_bitmap(sky);
    EXPECT_EQ(play.balloonY[0], -8);  // drawn where it was tested, then risen
}

TEST_F(PlayFrame, DisplayShowsThisFramesHitAndEscape) {
    play.balloonCount = 2;
    place(0, 400, 300);
    place(1, 100, -1);
    mouse_x = 400;
    mouse_y = 300;
    mouse_b = 1;
    ASSERT_TRUE(play_frame(play, assets));

    EXPECT_TRUE(shows(SCORE_AT, score_line(10)));
    EXPECT_TRUE(shows(LIVES_AT, lives_line(4)));
    EXPECT_EQ(play.score, 10);
    EXPECT_EQ(play.lives, 4);
    EXPECT_EQ(play.slot, 0);
    // Both respawned before the rise.
    EXPECT_EQ(play.balloonY[0], 592);
    EXPECT_EQ(play.balloonY[1], 591);
    EXPECT_EQ(sampleCalls.size(), 3u);  // two shots, one hit
    EXPECT_FALSE(play.lost);
    EXPECT_FALSE(play.paused);
}

TEST_F(PlayFrame, SameBalloonHitAndEscapedIsRespawnedOnce) {
    place(0, 300, -1);
    mouse_x = 300;
    mouse_y = 0;
    mouse_b = 1;
    ASSERT_TRUE(play_frame(play, assets));
    EXPECT_EQ(play.score, 10);
    EXPECT_EQ(play.lives, 4);
    EXPECT_EQ(play.balloonY[0], 592);
}

TEST_F(PlayFrame, BalloonAddedAtFiftyPointsWaitsBelowTheWindow) {
    play.score = 40;
    place(0, 400, 300);
    mouse_x = 400;
    mouse_y = 300;
    mouse_b = 1;
    ASSERT_TRUE(play_frame(play, assets));
    EXPECT_TRUE(shows(SCORE_AT, score_line(50)));
    EXPECT_EQ(play.balloonCount, 2);
    EXPECT_EQ(play.slot, 1);
    EXPECT_EQ(play.balloonY[0], 592);
    EXPECT_EQ(play.balloonY[1], 600);  // spawned after the rise

    mouse_b = 0;
    ASSERT_TRUE(play_frame(play, assets));
    EXPECT_EQ(play.balloonY[0], 584);
    EXPECT_EQ(play.balloonY[1], 591);
    EXPECT_EQ(play.balloonCount, 2);
}

struct Ending {
    const char* name;
    bool esc;
    int lives;
    bool escape;  // a balloon past the top this frame
    bool paused, lost;
    int livesShown;
};

TEST_F(PlayFrame, EscAndTheLastLifeAreSeenAtTheEndOfTheFrame) {
    const Ending endings[] = {
        {"Esc", true, 3, false, true, false, 3},
        {"last life", false, 1, true, false, true, 0},
        {"Esc with the last life", true, 1, true, true, true, 0},
        {"neither", false, 1, false, false, false, 1},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        const bool soundsReady = play.soundsReady;  // the effects load once, as in a run
        play = PlayState{};
        play.soundsReady = soundsReady;
        play.lives = e.lives;
        place(0, 300, e.escape ? -3 : 300);
        key[KEY_ESC] = e.esc;
        ASSERT_TRUE(play_frame(play, assets));
        EXPECT_TRUE(shows(LIVES_AT, lives_line(e.livesShown)));  // the frame was shown before Esc is acted on
        EXPECT_EQ(play.paused, e.paused);
        EXPECT_EQ(play.lost, e.lost);
        EXPECT_EQ(assets.menuContinue != nullptr, e.esc);
        release(assets.menuContinue);
    }
}

struct Fatal {
    const char* present;  // the one file the folder holds, or null
    Message message;
};

TEST_F(PlayFrame, MissingSkyOrEffectsEndThePlay) {
    namespace fs = std::filesystem;
    const fs::path game = fs::current_path();
    for (const Fatal f : {Fatal{nullptr, MSG_SKY}, Fatal{"images/sky.bmp", MSG_EFFECTS}}) {
        const fs::path folder = fs::temp_directory_path() / ("play-frame-" + std::to_string(getpid()));
        fs::create_directories(folder / "images");
        if (f.present) fs::copy_file(game / f.present, folder / f.present);
        fs::current_path(folder);
        messageTexts.clear();
        play = PlayState{};
        place(0, 300, 300);
        const bool carriedOn = play_frame(play, assets);
        fs::current_path(game);
        fs::remove_all(folder);

        EXPECT_FALSE(carriedOn);
        EXPECT_EQ(messageTexts, std::vector<std::string>{message_text(f.message)});
        EXPECT_TRUE(sampleCalls.empty());
    }
}

}  // namespace
