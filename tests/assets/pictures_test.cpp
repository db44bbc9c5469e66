// The generated pictures, the fresh high-score file and the desktop icons, read
// back the way the game reads them and checked against the places where the
// game's code draws, stamps, hit-tests and prints on them.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "expected.h"
#include "headless.h"
#include "menu/menu.h"
#include "scores/high_score_file.h"
#include "shell/catalogue.h"
#include "shell/platform.h"

namespace {

using expected::BOX_HEIGHT;
using expected::BOX_LEFT;
using expected::BOX_RIGHT;
using expected::box_top;

// The stored names pass through platform_path before use, so the tests open a picture by the same
// constants as the game.
std::string game_file(const char* stored) { return std::string(GAME_DIR) + "/" + platform_path(stored); }

using Picture = std::unique_ptr<BITMAP, decltype(&destroy_bitmap)>;

// Allegro must be started before any picture is loaded, and once for the suite is enough. The
// pixel helpers below take colours apart as 32-bit ones, so they rely on the depth set there.
class PictureTest : public ::testing::Test {
protected:
    // In the game's depth: every picture is converted to it on load.
    static void SetUpTestSuite() { start_headless_allegro(); }

    // The caller owns the bitmap. A file that cannot be loaded gives an empty pointer, so each
    // test asserts it before looking inside.
    static Picture load(const char* stored) {
        return Picture(load_bitmap(game_file(stored).c_str(), nullptr), destroy_bitmap);
    }
};

using Rgb = expected::Colour;

// getr32 and its fellows unpack the 32-bit pixel layout only; a bitmap of another depth would give
// wrong colours without any error.
Rgb colour_at(BITMAP* picture, int x, int y) {
    const int c = getpixel(picture, x, y);
    return {getr32(c), getg32(c), getb32(c)};
}

bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// An exact match is needed, as one step away from the mask colour is already an opaque pixel to
// Allegro.
bool is_mask(BITMAP* picture, int x, int y) { return same(colour_at(picture, x, y), expected::MASK); }

// Edges are inclusive, so a width is right - left + 1. The starting values are inside out, left
// beyond any picture and right at -1, so the first row found replaces them all and an untouched
// right edge means nothing was found.
struct Bounds {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

// The extent of the opaque pixels, over the rows that have at least `minRun` of them.
Bounds opaque_bounds(BITMAP* picture, int minRun = 1) {
    // The count is of opaque pixels in the whole row, which need not touch each other. A high
    // minimum leaves out thin parts such as a balloon's string.
    Bounds b;
    for (int y = 0; y < picture->h; ++y) {
        int count = 0, first = -1, last = -1;
        for (int x = 0; x < picture->w; ++x) {
            if (is_mask(picture, x, y)) continue;
            ++count, last = x;
            if (first < 0) first = x;
        }
        // With the default of 1 this also skips blank rows, whose first is still -1 and would
        // otherwise become the left edge.
        if (count < minRun) continue;
        b.left = std::min(b.left, first), b.right = std::max(b.right, last);
        // Rows are visited downwards, so the latest accepted row is the bottom one.
        b.top = std::min(b.top, y), b.bottom = y;
    }
    return b;
}

int count_mask(BITMAP* picture) {
    int n = 0;
    for (int y = 0; y < picture->h; ++y) {
        for (int x = 0; x < picture->w; ++x) n += is_mask(picture, x, y);
    }
    return n;
}

// Relative luminance as web accessibility contrast uses it: each channel is made linear and then
// weighted by how bright it looks. Black gives 0 and white gives 1.
double luminance(Rgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
// give 1, and black against white gives 1.05 / 0.05 = 21, the most possible.
double contrast(Rgb a, Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pictures drawn over others. Each must have both mask and opaque pixels, so a picture meant to
// fill the window belongs in the list below instead.
const char* const SPRITES[] = {
    path::MENU_NEW_GAME, path::MENU_EXIT,    path::MENU_CONTINUE,    path::MENU_RECORDS,
    path::CROSSHAIR,     path::BALLOON_GREY, path::BALLOON_RED,      path::BALLOON_GREEN,
    path::DIGIT[0],      path::DIGIT[1],     path::DIGIT[2],         path::DIGIT[3],
    path::DIGIT[4],      path::DIGIT[5],     path::DIGIT[6],         path::DIGIT[7],
    path::DIGIT[8],      path::DIGIT[9],     path::POINTS_CAPTION_1, path::POINTS_CAPTION_2};
// These must be exactly 800 by 600 and stored as 8-bit RLE; a name added here is held to both.
const char* const FULL_SCREEN[] = {path::MENU_BACKGROUND,   path::MOUSE_LAYER,        path::SKY,
                                   path::POINTS_BACKGROUND, path::RECORDS_BACKGROUND, path::NAME_ENTRY};

TEST_F(PictureTest, FullScreenPicturesLoadAt800By600AndSpritesLoad) {
    for (const char* file : FULL_SCREEN) {
        const Picture picture = load(file);
        // Stops the test on a failed load, since the next lines look inside the bitmap.
        ASSERT_TRUE(picture) << file;
        EXPECT_EQ(picture->w, 800) << file;
        EXPECT_EQ(picture->h, 600) << file;
    }
    for (const char* file : SPRITES) EXPECT_TRUE(load(file)) << file;
}

TEST_F(PictureTest, BackgroundsAreOpaqueExceptTheMenuPanelAndTheMouseLayerIsAllMask) {
    // The menu background and the mouse layer are left out of this loop because both have mask
    // pixels on purpose; they are checked separately below.
    for (const char* file :
         {path::SKY, path::POINTS_BACKGROUND, path::RECORDS_BACKGROUND, path::NAME_ENTRY}) {
        const Picture picture = load(file);
        ASSERT_TRUE(picture) << file;
        EXPECT_EQ(count_mask(picture.get()), 0) << file;
    }
    const Picture layer = load(path::MOUSE_LAYER);
    ASSERT_TRUE(layer);
    // The count must equal the window's whole area, so even one opaque pixel in the layer fails.
    EXPECT_EQ(count_mask(layer.get()), expected::WINDOW_WIDTH * expected::WINDOW_HEIGHT);

    // The selection box shows only through the menu background's mask pixels:
    // they must cover every box position, from Continue's box to Exit's.
    const Picture menu = load(path::MENU_BACKGROUND);
    ASSERT_TRUE(menu);
    // Spans from the top of Continue's box to the bottom of Exit's. The right and bottom edges
    // belong to the panel, as the comparisons below include them.
    const Bounds panel{BOX_LEFT, box_top(expected::CONTINUE), BOX_RIGHT, box_top(expected::EXIT) + BOX_HEIGHT};
    int outside = 0, inside = 0;
    for (int y = 0; y < expected::WINDOW_HEIGHT; ++y) {
        for (int x = 0; x < expected::WINDOW_WIDTH; ++x) {
            // Each counter collects mistakes, not mask pixels: a pixel is right when being mask
            // and being in the panel agree. Two counters tell which side of the border is wrong.
            const bool in = x >= panel.left && x <= panel.right && y >= panel.top && y <= panel.bottom;
            (in ? inside : outside) += is_mask(menu.get(), x, y) == in ? 0 : 1;
        }
    }
    EXPECT_EQ(inside, 0) << "opaque pixels in the panel";
    EXPECT_EQ(outside, 0) << "mask pixels outside the panel";
}

TEST_F(PictureTest, SpritesAreSeeThroughAroundThemWithoutPinkFringes) {
    for (const char* file : SPRITES) {
        const Picture picture = load(file);
        ASSERT_TRUE(picture) << file;
        const int masked = count_mask(picture.get());
        // Together the two limits reject a picture with no see-through part and one that is
        // nothing but mask.
        EXPECT_GT(masked, 0) << file;
        EXPECT_LT(masked, picture->w * picture->h) << file;
        int pink = 0;
        for (int y = 0; y < picture->h; ++y) {
            for (int x = 0; x < picture->w; ++x) {
                // The pink test looks for strong red and blue with weak green. White blended three
                // quarters of the way to magenta is about 255, 64, 255 and counts; a plain red has
                // too little blue and does not.
                const Rgb c = colour_at(picture.get(), x, y);
                // An edge blended towards the mask colour would come out as a magenta tint.
                if (!is_mask(picture.get(), x, y) && c.r >= 150 && c.b >= 150 && c.g <= 110) ++pink;
            }
        }
        EXPECT_EQ(pink, 0) << file;
    }
}

// Ties a picture to the place where it is stamped and to the box drawn round it, so both menu
// tests work from the same numbers.
struct MenuEntry {
    const char* file;
    int x, y;    // stamp position on the menu background
    int boxTop;  // outer top edge of the entry's selection box
};
// Takes position and box from the same entry, so a picture cannot be paired with another entry's
// box by a slip in the table.
MenuEntry menu_entry(const char* file, expected::Entry entry) {
    return {file, expected::ENTRY_AT[entry].x, expected::ENTRY_AT[entry].y, box_top(entry)};
}
const MenuEntry ENTRIES[] = {
    menu_entry(path::MENU_CONTINUE, expected::CONTINUE), menu_entry(path::MENU_NEW_GAME, expected::NEW_GAME),
    menu_entry(path::MENU_RECORDS, expected::RECORDS), menu_entry(path::MENU_EXIT, expected::EXIT)};
// Inside the innermost of the five outlines, 9 px in from the outer one.
constexpr int kInside = 2 * (expected::BOX_OUTLINES - 1) + 1;

TEST_F(PictureTest, MenuEntriesFitInsideTheirSelectionBoxes) {
    for (const MenuEntry& entry : ENTRIES) {
        const Picture picture = load(entry.file);
        ASSERT_TRUE(picture) << entry.file;
        EXPECT_GE(entry.x, BOX_LEFT + kInside) << entry.file;
        // x + w - 1 is the picture's last column. The whole picture has to fit, see-through
        // margins included, not just its letters.
        EXPECT_LE(entry.x + picture->w - 1, BOX_RIGHT - kInside) << entry.file;
        EXPECT_LE(entry.y + picture->h - 1, entry.boxTop + BOX_HEIGHT - kInside) << entry.file;
    }
}

// The menu as the player sees it right after a move: SHOW_BOX puts the box on
// the screen, and the next pass draws the background, entries stamped, over it.
TEST_F(PictureTest, SelectedEntrysBoxAndLettersShowOnTheMenu) {
    Picture background = load(path::MENU_BACKGROUND);
    ASSERT_TRUE(background);
    for (const MenuEntry& entry : ENTRIES) {
        const Picture picture = load(entry.file);
        ASSERT_TRUE(picture) << entry.file;
        // draw_sprite skips mask pixels, so the panel stays see-through except where the letters
        // are. All four entries are stamped once, before the loop, and the background is then only
        // read.
        draw_sprite(background.get(), picture.get(), entry.x, entry.y);
    }
    const Picture shown(create_bitmap(expected::WINDOW_WIDTH, expected::WINDOW_HEIGHT), destroy_bitmap);
    // SHOW_BOX draws to Allegro's global screen, so that pointer is aimed at a bitmap the test can
    // read. The old value is kept to be put back at the end.
    BITMAP* const gameScreen = screen;
    screen = shown.get();
    // The box bitmap must exist before clear_bitmap uses it in the loop; release_box below is the
    // other half of this pair.
    create_box();
    for (const MenuEntry& entry : ENTRIES) {
        SCOPED_TRACE(entry.file);
        // Empties the bitmap so that nothing drawn for the entry before is left when the next box
        // is shown.
        clear_bitmap(box);
        SHOW_BOX(BOX_LEFT, entry.boxTop, BOX_RIGHT, entry.boxTop + BOX_HEIGHT);
        // Has to follow SHOW_BOX: the background covers the screen except at its mask pixels, and
        // what remains of the box there is what the player sees.
        draw_sprite(shown.get(), background.get(), 0, 0);
        for (int ring = 0; ring < expected::BOX_OUTLINES; ++ring) {
            // Each outline lies 2 px inside the one before. The last of five is 8 px in, so the
            // inside proper begins at 9, the value of kInside.
            const int left = BOX_LEFT + 2 * ring, top = entry.boxTop + 2 * ring;
            const int right = BOX_RIGHT - 2 * ring, bottom = entry.boxTop + BOX_HEIGHT - 2 * ring;
            // Every outline is whole: its four sides, checked along their length.
            for (int x = left; x <= right; x += 3) {
                // Every third pixel is looked at, on both edges at once, so a break of three
                // pixels or more cannot slip between samples.
                for (int y : {top, bottom}) {
                    ASSERT_TRUE(same(colour_at(shown.get(), x, y), expected::BOX_BLUE)) << x << "," << y;
                }
            }
            for (int y = top; y <= bottom; y += 3) {
                for (int x : {left, right}) {
                    ASSERT_TRUE(same(colour_at(shown.get(), x, y), expected::BOX_BLUE)) << x << "," << y;
                }
            }
        }
        // Bright letters on the black inside of the box.
        int bright = 0, dark = 0;
        for (int y = entry.boxTop + kInside; y <= entry.boxTop + BOX_HEIGHT - kInside; ++y) {
            for (int x = BOX_LEFT + kInside; x <= BOX_RIGHT - kInside; ++x) {
                const double l = luminance(colour_at(shown.get(), x, y));
                // The limits leave a wide gap: a grey counts as bright from about 170 of 255 and
                // as dark up to about 25. Smoothed letter edges in between are counted as neither.
                bright += l > 0.4, dark += l < 0.01;
            }
        }
        EXPECT_GT(bright, 300);
        // The black has to outweigh the letters; a box filled with a bright colour would pass the
        // count above but not this one.
        EXPECT_GT(dark, bright);
    }
    release_box();
    // The screen is shared by the whole program, and the bitmap it points to is destroyed when
    // this test ends, so the old pointer must be back before then.
    screen = gameScreen;
}

TEST_F(PictureTest, AimingTheCrosshairAtABalloonsBodyHitsAndBesideItMisses) {
    const Picture crosshair = load(path::CROSSHAIR);
    ASSERT_TRUE(crosshair);
    EXPECT_EQ(crosshair->w, 81);
    EXPECT_EQ(crosshair->h, 61);
    const Bounds sight = opaque_bounds(crosshair.get());
    // The aim point is the middle of the visible cross, not of the bitmap. The two agree only when
    // the cross is drawn centred: 81 by 61 has its middle at 40, 30.
    const int aimX = (sight.left + sight.right) / 2, aimY = (sight.top + sight.bottom) / 2;
    EXPECT_EQ(aimX, 40);
    EXPECT_EQ(aimY, 30);
    EXPECT_FALSE(is_mask(crosshair.get(), aimX, aimY)) << "the aim point is marked";

    for (const char* file : {path::BALLOON_GREY, path::BALLOON_RED, path::BALLOON_GREEN}) {
        SCOPED_TRACE(file);
        const Picture balloon = load(file);
        ASSERT_TRUE(balloon);
        // A balloon may be up to 101 px wide, since its left edge goes as far as 699.
        EXPECT_LE(699 + balloon->w, 800) << "a balloon at the right-most spawn stays in the window";
        // The body: the rows much wider than the knot and the string.
        const Bounds body = opaque_bounds(balloon.get(), balloon->w / 3);
        // Without a row wide enough the bounds would still hold their starting values, and every
        // aim worked out from them would be nonsense.
        ASSERT_FALSE(body.empty());
        EXPECT_GE(body.right - body.left + 1, 60);
        EXPECT_GE(body.bottom - body.top + 1, 80);
        const int bx = 300, by = 200;  // anywhere on the field
        // x and y are a pixel within the balloon's picture. The crosshair's corner is placed so
        // that its aim point falls on that pixel: for 50, 60 it goes to 300 + 50 - 40 = 310 and
        // 200 + 60 - 30 = 230.
        auto aimed = [&](int x, int y) { return expected::hits(bx, by, bx + x - aimX, by + y - aimY); };
        const int midX = (body.left + body.right) / 2, midY = (body.top + body.bottom) / 2;
        struct Aim {
            int x, y;
            bool hit;
        };
        // The hit area need not follow the drawing to the pixel. It must take in points 2 px
        // inside the body's edges and leave out points 8 px beyond the sides and top.
        const Aim aims[] = {{midX, midY, true},
                            {body.left + 2, midY, true},
                            {body.right - 2, midY, true},
                            {midX, body.top + 2, true},
                            {midX, body.bottom - 2, true},
                            {body.left - 8, midY, false},
                            {body.right + 8, midY, false},
                            {midX, body.top - 8, false},
                            {midX, body.bottom + 25, false}};  // on the string, below the body
        for (const Aim& aim : aims) {
            EXPECT_EQ(aimed(aim.x, aim.y), aim.hit) << "aim at " << aim.x << "," << aim.y;
        }
    }
}

TEST_F(PictureTest, DigitsStandInOneRowBetweenTheCaptions) {
    using expected::DIGIT_AT;
    // Measured on the drawn digits and not on their bitmaps, whose margins may differ from one
    // digit to the next.
    Bounds ink[10];
    for (int d = 0; d < 10; ++d) {
        const Picture digit = load(path::DIGIT[d]);
        ASSERT_TRUE(digit) << d;
        const Bounds b = opaque_bounds(digit.get());
        // On screen, in column 0.
        ink[d] = {b.left + DIGIT_AT[d].x, b.top + DIGIT_AT[d].y, b.right + DIGIT_AT[d].x,
                  b.bottom + DIGIT_AT[d].y};
        // Limits on the ink's size, both edges counted, so a digit cannot shrink to a speck or
        // spread too wide.
        EXPECT_GE(ink[d].right - ink[d].left + 1, 8) << d;
        EXPECT_LE(ink[d].right - ink[d].left + 1, 21) << d;
        EXPECT_GE(ink[d].bottom - ink[d].top + 1, 20) << d;
    }
    int bottomMin = 1 << 20, bottomMax = -1, centreMin = 1 << 20, centreMax = -1;
    for (int a = 0; a < 10; ++a) {
        bottomMin = std::min(bottomMin, ink[a].bottom), bottomMax = std::max(bottomMax, ink[a].bottom);
        // Left plus right is twice the centre. The spread of 4 allowed below is therefore 2 px on
        // screen.
        const int centre = ink[a].left + ink[a].right;  // doubled, to stay in whole pixels
        centreMin = std::min(centreMin, centre), centreMax = std::max(centreMax, centre);
        for (int b = 0; b < 10; ++b) {
            // Digit a stands in one column and b in the next, so b's left edge is moved along by a
            // column. All hundred pairs are tried, a digit beside itself included, because any two
            // can meet in a score.
            EXPECT_LT(ink[a].right, ink[b].left + expected::DIGIT_COLUMN) << a << " then " << b << " touch";
        }
    }
    EXPECT_LE(bottomMax - bottomMin, 1) << "the digits share a baseline";
    EXPECT_LE(centreMax - centreMin, 4) << "each digit is centred in its column";

    const Picture lead = load(path::POINTS_CAPTION_1), trail = load(path::POINTS_CAPTION_2);
    ASSERT_TRUE(lead && trail);
    const Bounds leadInk = opaque_bounds(lead.get()), trailInk = opaque_bounds(trail.get());
    // The picture may reach further right than this, as only its visible ink counts.
    EXPECT_LT(expected::CAPTION_1_AT.x + leadInk.right, 303) << "the lead-in ends before the first digit";
    // Both captions run through the digits' row.
    for (auto [b, y] : {std::pair{leadInk, expected::CAPTION_1_AT.y}, std::pair{trailInk, expected::CAPTION_2_AT.y}}) {
        // bottomMin is the highest of the digits' bottom edges. Each caption must start at least
        // 10 px above it and reach down to it, so at least 11 rows are shared with the digits'
        // line.
        EXPECT_LE(y + b.top, bottomMin - 10);
        EXPECT_GE(y + b.bottom, bottomMin);
    }
}

// One piece of text, the picture it is printed on, its top left corner and its colour.
struct PrintedText {
    const char* picture;
    std::string text;
    expected::Point at;
    Rgb colour;
};

// The game's own 8-px text must read well on the picture under it.
TEST_F(PictureTest, GameTextReadsOnThePictureUnderIt) {
    using namespace expected;
    // Only the length of a text matters, not its letters, because every pixel of its cells is
    // tested. The samples are therefore long ones, such as a score of five figures and a name of
    // ten letters.
    std::vector<PrintedText> texts = {
        {path::SKY, SCORE_LABEL + std::string("99990"), SCORE_AT, HUD_RED},
        {path::SKY, LIVES_LABEL + std::string("5"), LIVES_AT, HUD_RED},
        {path::POINTS_BACKGROUND, PROMPT, POINTS_PROMPT_AT, POINTS_RED},
        {path::RECORDS_BACKGROUND, PROMPT, RECORDS_PROMPT_AT, GREY},
        {path::RECORDS_BACKGROUND, NOTICE, RECORDS_PROMPT_AT, GREY},
        {path::NAME_ENTRY, "WWWWWWWWWW", ECHO_AT, GREY},
    };
    for (int row = 0; row <= 10; ++row) {  // entry mode uses rows 0 to 9, view mode 1 to 10
        for (const Rgb& c : {GREY, YELLOW}) {
            // Each row is tried in both colours, which adds 22 texts to the six above.
            texts.push_back({path::RECORDS_BACKGROUND, "MARIA...............99990", {ROW_NAME_X, row_y(row)}, c});
        }
    }
    for (const PrintedText& t : texts) {
        SCOPED_TRACE(std::string(t.picture) + ": " + t.text + " at y " + std::to_string(t.at.y));
        const Picture picture = load(t.picture);
        ASSERT_TRUE(picture);
        // Starts far above 21, the highest contrast there is, so the first pixel always replaces
        // it.
        double worst = 1e9;
        for (int y = t.at.y; y < t.at.y + FONT_CELL; ++y) {
            for (int x = t.at.x; x < t.at.x + FONT_CELL * int(t.text.size()); ++x) {
                // The poorest pixel decides, not the average, since one light patch behind a
                // letter is enough to hide it.
                worst = std::min(worst, contrast(t.colour, colour_at(picture.get(), x, y)));
            }
        }
        EXPECT_GE(worst, 4.0);
    }
}

// A file that cannot be opened gives no bytes. Callers therefore assert the size before they index
// into the result.
std::vector<unsigned char> file_bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Does not check the range, so the caller must know that at + length lies within the bytes. It
// starts from the last byte: 08 00 reads as 8.
unsigned little_endian(const std::vector<unsigned char>& bytes, std::size_t at, int length) {
    unsigned v = 0;
    for (int i = length - 1; i >= 0; --i) v = (v << 8) | bytes[at + i];
    return v;
}

// The sky is read from its file on every frame, and the name entry reloads its
// picture on every key: 8-bit RLE is the format Allegro reads fastest.
TEST_F(PictureTest, FullScreenPicturesAreStoredAs8BitRle) {
    for (const char* file : FULL_SCREEN) {
        const std::vector<unsigned char> bytes = file_bytes(game_file(file));
        // A BMP's file header of 14 bytes and its info header of 40. The fields read below lie
        // within them.
        ASSERT_GE(bytes.size(), 54u) << file;
        EXPECT_EQ(little_endian(bytes, 28, 2), 8u) << file << ": bits per pixel";
        EXPECT_EQ(little_endian(bytes, 30, 4), 1u) << file << ": BI_RLE8";
    }
}

TEST(HighScoreFile, FreshTableHasTenFallingEntriesAFirstGameCanBeat) {
    std::ifstream in(FRESH_TABLE);
    // Ends the test here when the table is absent, before an empty text can set off a string of
    // less clear failures.
    ASSERT_TRUE(in);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::istringstream lines(text);
    std::string line;
    std::vector<long> scores;
    // The newline that ends the file does not give an extra empty line, so the number of lines is
    // the number of entries.
    while (std::getline(lines, line)) {
        SCOPED_TRACE(line);
        // Ten characters of name and at least one digit; this also keeps score[0] below within the
        // text.
        ASSERT_GE(line.size(), 11u);
        const std::string name = line.substr(0, 10), score = line.substr(10);
        // Letters, then full stops up to ten characters.
        const std::size_t dots = name.find('.');
        const std::string letters = name.substr(0, dots);
        EXPECT_FALSE(letters.empty());
        EXPECT_TRUE(std::all_of(letters.begin(), letters.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
        if (dots != std::string::npos) {
            EXPECT_EQ(name.find_first_not_of('.', dots), std::string::npos);
        }
        // Must come before stol, which throws on text without a leading number and ignores
        // whatever follows one.
        ASSERT_TRUE(std::all_of(score.begin(), score.end(), [](char c) { return c >= '0' && c <= '9'; }));
        // Rules out padding with zeros, and with it a score of plain 0.
        EXPECT_NE(score[0], '0');
        scores.push_back(std::stol(score));
    }
    ASSERT_EQ(scores.size(), 10u);
    // Read backwards the scores must not fall, so from the top they never rise. Two equal
    // neighbours are accepted.
    EXPECT_TRUE(std::is_sorted(scores.rbegin(), scores.rend()));
    EXPECT_LE(scores.back(), 50) << "a first game of a few hits enters the table";

    // And the game's own reader, which opens the file relative to the working directory, takes it.
    const std::filesystem::path before = std::filesystem::current_path();
    // Two levels up from the table's file, that is the folder holding the table's own folder,
    // which is where the reader's relative path starts.
    std::filesystem::current_path(std::filesystem::path(FRESH_TABLE).parent_path().parent_path());
    HighScoreTable table;
    // The result is kept and asserted only after the working directory is restored. An ASSERT
    // placed here could return early and leave later tests in the wrong folder.
    const bool read = Read_Recordes(table);
    std::filesystem::current_path(before);
    ASSERT_TRUE(read);
    // Compares the reader's table with the scores parsed above, entry by entry, so a shift by one
    // line or a misread number is found.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(table.entry[i].score, scores[i]) << i;
}

TEST(DesktopIcon, BalloonPngAtEachSize) {
    for (unsigned size : {48u, 128u, 256u}) {
        const std::string n = std::to_string(size);
        const std::string file =
            std::string(GAME_DIR) + "/../icons/hicolor/" + n + "x" + n + "/apps/tiro-ao-balao.png";
        const std::vector<unsigned char> bytes = file_bytes(file);
        // The signature of 8 bytes and the whole IHDR chunk of 25, which PNG places first, so
        // every offset read below exists.
        ASSERT_GE(bytes.size(), 33u) << file;
        const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin())) << file;
        // PNG stores numbers highest byte first, the reverse of BMP. The casts to unsigned keep a
        // top byte of 0x80 or more from being shifted into a sign bit.
        auto big_endian = [&](std::size_t at) {
            return unsigned(bytes[at]) << 24 | unsigned(bytes[at + 1]) << 16 | unsigned(bytes[at + 2]) << 8 |
                   bytes[at + 3];
        };
        EXPECT_EQ(big_endian(16), size) << file;  // IHDR width
        EXPECT_EQ(big_endian(20), size) << file;  // IHDR height
        // The colour type, which follows the two sizes and the bit depth; 6 is colour with alpha.
        EXPECT_EQ(bytes[25], 6) << file << ": RGBA, so the balloon stands on any desktop";
    }
}

// The Windows setup program's pictures: true-colour BMPs of the sizes its
// pages give them (the tall one beside the welcome and finish pages, the
// header of the others), opaque, in the game's sky with its gold title.
TEST_F(PictureTest, SetupProgramPicturesAreTrueColourOfTheirPagesSizesInTheGamesLook) {
    // Width and height are in pixels, and the headers must match them exactly.
    const struct {
        const char* file;
        int width, height;
    } pictures[] = {{"setup-welcome.bmp", 164, 314}, {"setup-header.bmp", 150, 57}};
    const Rgb skyTop{78, 158, 236}, titleGold{255, 212, 48};
    for (const auto& p : pictures) {
        const std::string file = std::string(GAME_DIR) + "/../icons/" + p.file;
        const std::vector<unsigned char> bytes = file_bytes(file);
        ASSERT_GE(bytes.size(), 54u) << file;
        // Reads from this file's bytes and hides the function of the same name above. The size
        // asserted just before covers every offset it is given.
        auto little_endian = [&](std::size_t at, int count) {
            unsigned v = 0;
            for (int i = count - 1; i >= 0; --i) v = v << 8 | bytes[at + i];
            return v;
        };
        EXPECT_EQ(little_endian(18, 4), unsigned(p.width)) << file;
        // A BMP stored from the top row down has a negative height, which would read here as a
        // huge number, so that form fails too.
        EXPECT_EQ(little_endian(22, 4), unsigned(p.height)) << file;
        EXPECT_EQ(little_endian(28, 2), 24u) << file << ": 24 bits a pixel";
        EXPECT_EQ(little_endian(30, 4), 0u) << file << ": uncompressed";

        // These files lie outside the game's folder, so they are loaded by their full path and not
        // through the fixture's load.
        const Picture picture(load_bitmap(file.c_str(), nullptr), destroy_bitmap);
        ASSERT_TRUE(picture) << file;
        EXPECT_TRUE(same(colour_at(picture.get(), 0, 0), skyTop)) << file;
        // Only exact matches count, so smoothed letter edges add nothing. The limit is one
        // hundredth of the whole picture although only the upper half is searched: 514 pixels for
        // the tall one and 85 for the header.
        int gold = 0;
        for (int y = 0; y < p.height / 2; ++y) {
            for (int x = 0; x < p.width; ++x) gold += same(colour_at(picture.get(), x, y), titleGold);
        }
        EXPECT_GT(gold, p.width * p.height / 100) << file << ": no gold title in its upper half";
    }
}

}  // namespace
