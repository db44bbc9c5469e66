// The points screen on a memory screen, with solid pictures of known colours.
#include "scores/points_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected.h"
#include "scratch.h"
#include "screen_text.h"
#include "seams.h"
#include "shell/catalogue.h"

namespace {

using expected::CAPTION_1_AT;
using expected::DIGIT_AT;
using expected::DIGIT_COLUMN;

// A colour that none of the scratch pictures has, so a pixel still holding it has not been drawn
// on.
const int kMarker[3] = {1, 2, 3};  // what the screen showed before the call

// Compares the three channels instead of the packed pixel, so bits outside red, green and blue
// cannot make equal colours differ.
bool is(BITMAP* picture, int x, int y, int c) {
    const int p = getpixel(picture, x, y);
    return getr(p) == getr(c) && getg(p) == getg(c) && getb(p) == getb(c);
}

// Fixture that runs the points screen in a scratch folder and keeps copies of two moments of it.
// The pictures stay loaded after a run, so the destructor releases them before `dir` is destroyed
// and the seams are reset.
class PointsScreen : public ::testing::Test {
protected:
    // `dir` is built before this body runs, and its constructor starts Allegro, so `screen`
    // already exists here.
    PointsScreen() { clear_to_color(screen, colour(kMarker)); }
    ~PointsScreen() override {
        release_points_pictures();
        forget_shots();
    }
    void forget_shots() {
        for (BITMAP** shot : {&shown, &paused}) {
            if (*shot) destroy_bitmap(*shot);
            *shot = nullptr;
        }
    }
    // Runs the screen; `shown` is the screen while it waits for Enter, `paused`
    // the screen during the three-second pause.
    void run(int score) {
        // A test may call run() more than once; the copies of the previous run are freed before
        // the hooks overwrite the pointers.
        forget_shots();
        onWait = [this] { shown = copy_screen(); };
        onRest = [this](unsigned) { paused = copy_screen(); };
        Show_Points(score);
    }
    Scratch dir;
    BITMAP* shown = nullptr;
    BITMAP* paused = nullptr;
};

TEST_F(PointsScreen, PauseThenSoundThenScoreThenWait) {
    run(120);
    EXPECT_EQ(events, (std::vector<std::string>{"rest 3000", "sample", "wait"}));
    EXPECT_EQ(sampleArgs, (std::vector<int>{255, 255, 1000, 0}));
    ASSERT_TRUE(paused);
    EXPECT_TRUE(is(paused, 0, 0, colour(kPointsBackground)));
    EXPECT_TRUE(is(paused, CAPTION_1_AT.x, CAPTION_1_AT.y, colour(kCaption1)));
    // The caption picture is 40 x 20, so +39 and +19 reach its bottom right pixel: the whole
    // picture is on the screen, not just its corner.
    EXPECT_TRUE(is(paused, CAPTION_1_AT.x + 39, CAPTION_1_AT.y + 19, colour(kCaption1)));
    EXPECT_TRUE(is(paused, DIGIT_AT[0].x, DIGIT_AT[0].y, colour(kPointsBackground)))
        << "no digit before the pause ends";
    ASSERT_TRUE(shown);
    EXPECT_EQ(read_text(ink_of(shown, expected::POINTS_RED), expected::POINTS_PROMPT_AT.x,
                        expected::POINTS_PROMPT_AT.y, expected::FONT_CELL, 33),
              expected::PROMPT);
}

TEST_F(PointsScreen, DigitsLeftAlignedAtTheirOwnOffsets) {
    // 0 must still print one digit, and 1234567890 fills ten columns while using each digit
    // picture once.
    const struct {
        int score;
        const char* digits;
    } cases[] = {{0, "0"}, {120, "120"}, {7, "7"}, {1234567890, "1234567890"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        run(c.score);
        ASSERT_TRUE(shown);
        const std::string digits = c.digits;
        for (std::size_t k = 0; k < digits.size(); ++k) {
            const int d = digits[k] - '0';
            // The offset belongs to the digit, the column to its position. For 120, k = 1 gives d
            // = 2, so x is one DIGIT_COLUMN plus DIGIT_AT[2].x.
            const int x = DIGIT_COLUMN * static_cast<int>(k) + DIGIT_AT[d].x, y = DIGIT_AT[d].y;
            EXPECT_TRUE(is(shown, x, y, digit_colour(d))) << "column " << k;
            // The pixels just left of and just above the corner must differ, which pins the
            // picture to this exact place; a hit on the corner alone would also pass for a digit
            // shifted up or left.
            EXPECT_FALSE(is(shown, x - 1, y, digit_colour(d))) << "column " << k;
            EXPECT_FALSE(is(shown, x, y - 1, digit_colour(d))) << "column " << k;
        }
        // A ten-digit score leaves no free column to look at. For 7 the search starts one
        // DIGIT_COLUMN after 303 and covers 18 x 18 pixels, trying all ten digit colours.
        if (digits.size() < 10) {
            const int next = DIGIT_COLUMN * static_cast<int>(digits.size()) + 303;  // the leftmost digit's x
            for (int d = 0; d < 10; ++d) {
                EXPECT_FALSE(has_colour(shown, next, 250, 18, kDigitHeight + 2, digit_colour(d)))
                    << "nothing after the last digit";
            }
        }
        // The screen leaves its pictures loaded, so they are released here before the next score
        // loads a new set.
        release_points_pictures();
    }
}

TEST_F(PointsScreen, SecondCaptionCoversTheDigitsItOverlaps) {
    run(1234567890);
    ASSERT_TRUE(shown);
    // Both points lie in column 5, counted from 0, where this score has its 6. Eight rows apart,
    // the lower one shows the caption and the upper one still shows the digit, so the caption is
    // drawn after the digits.
    EXPECT_TRUE(is(shown, 416, 260, colour(kCaption2))) << "the 6 in column 5 lies under the caption";
    EXPECT_TRUE(is(shown, 416, 252, digit_colour(6)));
    EXPECT_TRUE(is(shown, 503, 252, digit_colour(0))) << "the tenth column";
}

TEST_F(PointsScreen, KeepsItsPicturesForTheCallerAndReleasesTheSound) {
    run(5);
    // 10 + 1 + 2 = 13 leaves no room for the explosion sound, so it has been released by now. The
    // test's own screen copies are kept out of this count by copy_screen().
    EXPECT_EQ(live.size(), 13u) << "ten digits, background and two captions";
    release_points_pictures();
    EXPECT_TRUE(live.empty());
    // The pointers must be null as well, because the fixture's destructor calls the release
    // function again.
    for (BITMAP* digit : number) EXPECT_FALSE(digit);
    EXPECT_FALSE(tela || frase_1 || frase_2);
}

struct MissingCase {
    const char* file;
    Message message;
    // A missing digit still leaves the other 9 loaded; a missing background or caption leaves 10 +
    // 2 = 12; a missing sound leaves all 13.
    int picturesLoaded;  // how many of the 13 were loaded before the test failed
};
// GoogleTest finds this by argument lookup and prints the file name in place of the raw bytes of
// the struct.
void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.file; }

class PointsScreenMissing : public PointsScreen, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(PointsScreenMissing, ShowsItsMessageBeforeDrawingAnything) {
    // The fixture has already filled the folder, so one removal leaves every other file in place.
    dir.remove(GetParam().file);
    run(120);
    EXPECT_EQ(messageTexts, std::vector<std::string>{message_text(GetParam().message)});
    EXPECT_EQ(events, std::vector<std::string>{"message"}) << "no pause, no sound, no wait";
    // Looks at `screen` itself, since without a pause or a wait no copy is ever taken.
    EXPECT_TRUE(is(screen, DIGIT_AT[0].x, DIGIT_AT[0].y, colour(kMarker)));
    EXPECT_TRUE(is(screen, 0, 0, colour(kMarker)));
    EXPECT_EQ(live.size(), static_cast<std::size_t>(GetParam().picturesLoaded));
    release_points_pictures();
    EXPECT_TRUE(live.empty()) << "every loaded picture released once, the missing ones skipped";
}

INSTANTIATE_TEST_SUITE_P(Files, PointsScreenMissing,
                         ::testing::Values(MissingCase{"images/points_number_7.bmp", MSG_DIGITS, 9},
                                           MissingCase{"images/points_number_0.bmp", MSG_DIGITS, 9},
                                           MissingCase{"images/menu_points.bmp", MSG_POINTS_PICTURES, 12},
                                           MissingCase{"images/points_2.bmp", MSG_POINTS_PICTURES, 12},
                                           MissingCase{"sounds/Explosion4.wav", MSG_EXPLOSION, 13}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores:
                             // "images/points_2.bmp" becomes "images_points_2_bmp". The cast keeps
                             // a negative char away from isalnum, which does not accept one.
                             std::string name = info.param.file;
                             for (char& c : name) {
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
