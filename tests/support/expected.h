// What the tests expect the game to show, and where: the places, colours and
// printed words of its window, written out here by hand. The game draws from
// its own layout (src/shell/layout.h) and catalogue; a test that took its
// expectations from those would move with any mistake made there, so every
// test takes them from here instead, and a wrong number in either fails it.
#pragma once

namespace expected {

struct Colour {
    int r, g, b;
};

struct Point {
    int x, y;
};

inline constexpr int WINDOW_WIDTH = 800;
inline constexpr int WINDOW_HEIGHT = 600;
// The library's built-in font: 8 x 8 pixels a character. The records table
// and the typed name are printed a character at a time, 10 px apart.
inline constexpr int FONT_CELL = 8;
inline constexpr int CHARACTER_STEP = 10;

// ---- Colours
inline constexpr Colour BLACK{0, 0, 0};
inline constexpr Colour MASK{255, 0, 255};  // left out wherever a sprite is drawn
inline constexpr Colour BOX_BLUE{80, 80, 255};
inline constexpr Colour HUD_RED{180, 0, 0};
inline constexpr Colour POINTS_RED{255, 0, 0};  // the points screen's prompt
inline constexpr Colour GREY{220, 220, 220};    // the records screen's rows, notice and prompt; the typed name
inline constexpr Colour YELLOW{220, 220, 0};    // the new record's row

// ---- Main menu
// The entries from the top down.
enum Entry { CONTINUE = 0, NEW_GAME = 1, RECORDS = 2, EXIT = 3 };
inline constexpr int ENTRIES = 4;
// The selection box around an entry: five one-pixel outlines 2 px apart,
// the outer one from (BOX_LEFT, box_top) to (BOX_RIGHT, box_top + BOX_HEIGHT).
inline constexpr int BOX_LEFT = 250;
inline constexpr int BOX_RIGHT = 480;
inline constexpr int BOX_HEIGHT = 60;
inline constexpr int BOX_OUTLINES = 5;
constexpr int box_top(int entry) { return 190 + 90 * entry; }
// Where each entry's picture is stamped onto the background.
inline constexpr Point ENTRY_AT[ENTRIES] = {{280, 200}, {310, 290}, {280, 380}, {315, 470}};

// ---- Play
// The heads-up display: the label, then the number.
inline constexpr Point SCORE_AT{0, 10};
inline constexpr Point LIVES_AT{0, 20};
inline constexpr char SCORE_LABEL[] = "PONTUCAO: ";
inline constexpr char LIVES_LABEL[] = "VIDA: ";
// A balloon with its sprite at (x, y) is hit by the crosshair's corner from
// x - 40 to x + 30 and from y - 30 to y + 60.
constexpr bool hits(int balloonX, int balloonY, int crosshairX, int crosshairY) {
    return crosshairX >= balloonX - 40 && crosshairX <= balloonX + 30 && crosshairY >= balloonY - 30 &&
           crosshairY <= balloonY + 60;
}

// ---- Points screen
// Digit d in column k (0 the leftmost) at (DIGIT_COLUMN * k + DIGIT_AT[d].x, DIGIT_AT[d].y).
inline constexpr int DIGIT_COLUMN = 22;
inline constexpr Point DIGIT_AT[10] = {{305, 252}, {305, 250}, {305, 251}, {307, 252}, {307, 252},
                                       {308, 252}, {306, 250}, {305, 250}, {303, 252}, {305, 252}};
inline constexpr Point CAPTION_1_AT{100, 245};
inline constexpr Point CAPTION_2_AT{400, 255};
inline constexpr Point POINTS_PROMPT_AT{50, 550};
// The prompt of both score screens.
inline constexpr char PROMPT[] = "pressione enter para continuar...";

// ---- Records screen and name entry
// Row r of the table: its name from (ROW_NAME_X, row_y(r)), a character every
// CHARACTER_STEP, its score from ROW_SCORE_X after ROW_SCORE_DOTS.
inline constexpr int ROW_NAME_X = 230;
inline constexpr int ROW_SCORE_X = 330;
constexpr int row_y(int row) { return 200 + 20 * row; }
inline constexpr char ROW_SCORE_DOTS[] = "............";
inline constexpr Point RECORDS_PROMPT_AT{230, 550};
// In the prompt's place, for a score that does not enter the table.
inline constexpr char NOTICE[] = "Voce nao entrou para os recordes!!!";
// Character i of the name being typed at (ECHO_AT.x + CHARACTER_STEP * i, ECHO_AT.y).
inline constexpr Point ECHO_AT{270, 330};

}  // namespace expected
