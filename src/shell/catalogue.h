// Every file the game reads, as the game names it, every message its message
// box shows, and every text it prints on the screen. Paths keep the stored
// form (backslash, exact letter case); platform_path() (shell/platform.h)
// turns one into a path this system can open.
#pragma once

namespace path {
// Menu
inline constexpr char MENU_BACKGROUND[] = "images\\MENU2.bmp";
inline constexpr char MENU_NEW_GAME[] = "images\\imagem_menu_1.bmp";
inline constexpr char MENU_EXIT[] = "images\\imagem_menu_2.bmp";
inline constexpr char MENU_CONTINUE[] = "images\\imagem_menu_3.bmp";
inline constexpr char MENU_RECORDS[] = "images\\imagem_menu_4.bmp";
inline constexpr char CROSSHAIR[] = "images\\mira.bmp";
// Play
inline constexpr char MOUSE_LAYER[] = "images\\buffer.bmp";
inline constexpr char SKY[] = "images\\sky.bmp";
inline constexpr char BALLOON_GREY[] = "images\\ballon_cinza.bmp";
inline constexpr char BALLOON_RED[] = "images\\ballon_red.bmp";
inline constexpr char BALLOON_GREEN[] = "images\\ballon_green.bmp";
// Points screen: DIGIT[d] is the picture of the digit d
inline constexpr const char* DIGIT[10] = {
    "images\\points_number_0.bmp", "images\\points_number_1.bmp", "images\\points_number_2.bmp",
    "images\\points_number_3.bmp", "images\\points_number_4.bmp", "images\\points_number_5.bmp",
    "images\\points_number_6.bmp", "images\\points_number_7.bmp", "images\\points_number_8.bmp",
    "images\\points_number_9.bmp"};
inline constexpr char POINTS_BACKGROUND[] = "images\\menu_points.bmp";
inline constexpr char POINTS_CAPTION_1[] = "images\\points_1.bmp";
inline constexpr char POINTS_CAPTION_2[] = "images\\points_2.bmp";
// Records screen
inline constexpr char RECORDS_BACKGROUND[] = "images\\recordes.bmp";
inline constexpr char NAME_ENTRY[] = "images\\WriteName.bmp";
// Sound effects
inline constexpr char MOVE_SOUND[] = "sounds\\switch1.wav";
inline constexpr char SHOT_SOUND[] = "sounds\\Blow4.wav";
inline constexpr char HIT_SOUND[] = "sounds\\item1.wav";
inline constexpr char EXPLOSION_SOUND[] = "sounds\\Explosion4.wav";
inline constexpr char REFUSAL_SOUND[] = "sounds\\Cursor2.wav";
// Tunes
inline constexpr char MENU_TUNE[] = "sounds\\z-velmora.mid";
inline constexpr char PLAY_TUNE[] = "sounds\\knowyourenemy.mid";
inline constexpr char END_TUNE[] = "sounds\\dbz2-fim.mid";
// High-score table
inline constexpr char HIGH_SCORES[] = "docs\\Register_File.dat";
}  // namespace path

// The messages, 1 to 16 numbered in the order in which a run meets the loads
// they report. 1 to 9 end the program; 10 to 16 only end the score screen
// that met them.
enum Message {
    MSG_MENU_PICTURES = 1,
    MSG_CROSSHAIR = 2,
    MSG_INITIAL_SOUNDS = 3,
    MSG_PLAY_TUNE = 4,
    MSG_MOUSE_LAYER = 5,
    MSG_BALLOONS = 6,
    MSG_SKY = 7,
    MSG_EFFECTS = 8,
    MSG_END_TUNE = 9,
    MSG_DIGITS = 10,
    MSG_POINTS_PICTURES = 11,
    MSG_EXPLOSION = 12,
    MSG_REFUSAL_SOUND = 13,
    MSG_RECORDS_PICTURE = 14,
    MSG_HIGH_SCORES = 15,
    MSG_NAME_PICTURE = 16,
    // No X display, or no 800 x 600 window: nothing can be shown in the game itself.
    MSG_NO_WINDOW = 17,
    // A new record that could not be written: the table shown is not the one kept.
    MSG_RECORD_NOT_SAVED = 18,
};

// The exact text of a message.
const char* message_text(Message message);

// Shows the message in the library's blocking message box.
void show_message(Message message);

// What an installed game on POSIX says when a player's first start cannot
// make their table, before any window opens, as its launcher says what it
// cannot make: printf formats of the file it could not make and, for a table
// that is a link, the link. UTF-8.
namespace first_start {
inline constexpr char CANNOT_MAKE[] = "tiro-ao-balao: não foi possível criar \"%s\".";
inline constexpr char CANNOT_MAKE_LINKED[] =
    "tiro-ao-balao: não foi possível criar \"%s\", para onde aponta \"%s\".";
}  // namespace first_start

// The texts printed on the screen in the built-in font; printf formats where
// a number follows.
namespace on_screen {
// The heads-up display of every frame.
inline constexpr char HUD_SCORE[] = "PONTUCAO: %d";
inline constexpr char HUD_LIVES[] = "VIDA: %d";
// The last line of the points screen and of the records table.
inline constexpr char PROMPT[] = "pressione enter para continuar...";
// A table row's score, after the name.
inline constexpr char ROW_SCORE[] = "............%d";
// Instead of the name entry, for a score that does not enter the table.
inline constexpr char NOT_PLACED[] = "Voce nao entrou para os recordes!!!";
}  // namespace on_screen
