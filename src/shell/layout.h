// Where the game draws on its window, and in which colours. The game and the
// asset generator (tools/assetgen) both read these: the pictures are made to
// fit the places where the game stamps them and prints its text on them.
// Coordinates are pixels from the window's top-left corner, x to the right,
// y downwards; a picture's place is its top-left corner.
#pragma once

namespace layout {

struct Point {
    int x, y;
};

struct Rgb {
    int r, g, b;  // 0 to 255, for makecol
};

// Edges relative to a point, all four inclusive.
struct Box {
    int left, top, right, bottom;
};

inline constexpr int SCREEN_WIDTH = 800;
inline constexpr int SCREEN_HEIGHT = 600;

// The game prints all its text in the library's built-in font: 8 x 8 pixels a
// character. Text printed a character at a time (the records table, the name
// being typed) stands 10 px a character.
inline constexpr int FONT_SIZE = 8;
inline constexpr int CHARACTER_STEP = 10;

// ---- Main menu
// The entries from the top down, as `selection` counts them.
enum MenuEntry { ENTRY_CONTINUE = 0, ENTRY_NEW_GAME = 1, ENTRY_RECORDS = 2, ENTRY_EXIT = 3 };
// Where each entry's picture is stamped onto the background, 10 px below the
// top of the box around it.
inline constexpr Point ENTRY_AT[4] = {{280, 200}, {310, 290}, {280, 380}, {315, 470}};
// The selection box's outer rectangle around an entry: x from BOX_LEFT to
// BOX_RIGHT, y from box_top(entry) to box_top(entry) + BOX_HEIGHT.
inline constexpr int BOX_LEFT = 250;
inline constexpr int BOX_RIGHT = 480;
inline constexpr int BOX_HEIGHT = 60;
inline constexpr int ENTRY_STEP = 90;  // from one entry's box to the next
constexpr int box_top(int entry) { return 190 + ENTRY_STEP * entry; }
// The box is drawn as five one-pixel outlines, each 2 px inside the one before.
inline constexpr int BOX_OUTLINES = 5;
inline constexpr int BOX_OUTLINE_STEP = 2;
inline constexpr Rgb BOX_COLOUR = {80, 80, 255};

// ---- Play
// A balloon whose sprite stands at (x, y) is hit by a crosshair at (cx, cy)
// when x + HIT.left <= cx <= x + HIT.right and y + HIT.top <= cy <= y + HIT.bottom.
inline constexpr Box HIT = {-40, -30, 30, 60};
// The heads-up display, printed on the sky of every frame.
inline constexpr Point SCORE_AT = {0, 10};
inline constexpr Point LIVES_AT = {0, 20};
inline constexpr Rgb HUD_COLOUR = {180, 0, 0};

// ---- Points screen
// The score is written left-aligned, one digit picture a column: digit d in
// column k (0 the leftmost) at (DIGIT_COLUMN * k + DIGIT_AT[d].x, DIGIT_AT[d].y).
// The pictures differ in size, so each digit has its own offset.
inline constexpr int DIGIT_COLUMN = 22;
inline constexpr Point DIGIT_AT[10] = {{305, 252}, {305, 250}, {305, 251}, {307, 252}, {307, 252},
                                       {308, 252}, {306, 250}, {305, 250}, {303, 252}, {305, 252}};
// The captions before and after the digits.
inline constexpr Point CAPTION_1_AT = {100, 245};
inline constexpr Point CAPTION_2_AT = {400, 255};
inline constexpr Point POINTS_PROMPT_AT = {50, 550};
inline constexpr Rgb POINTS_PROMPT_COLOUR = {255, 0, 0};

// ---- Records screen and name entry
// Row r of the table lies at y = row_y(r): character j of its name at
// x = ROW_NAME_X + CHARACTER_STEP * j, its score text from x = ROW_SCORE_X.
inline constexpr int ROW_NAME_X = 230;
inline constexpr int ROW_SCORE_X = 330;
constexpr int row_y(int row) { return 200 + 20 * row; }
// The notice for a score that does not enter the table, and the prompt.
inline constexpr Point RECORDS_PROMPT_AT = {230, 550};
// Character i of the name being typed, at (ECHO_AT.x + CHARACTER_STEP * i, ECHO_AT.y).
inline constexpr Point ECHO_AT = {270, 330};
inline constexpr Rgb GREY = {220, 220, 220};  // the stored rows, the notice, the prompt, the echo
inline constexpr Rgb YELLOW = {220, 220, 0};  // the new record's row

}  // namespace layout
