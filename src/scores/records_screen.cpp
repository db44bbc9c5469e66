#include "scores/records_screen.h"

#include <allegro.h>

#include "scores/enter_key.h"
#include "scores/high_score_file.h"
#include "scores/high_score_table.h"
#include "scores/name_entry.h"
#include "shell/catalogue.h"
#include "shell/resources.h"

namespace {

int grey() { return colour(layout::GREY); }

// Shows the records background; false when it cannot be loaded.
bool show_background() {
    BITMAP* recordsPicture = load_picture(path::RECORDS_BACKGROUND);
    if (!recordsPicture) return false;
    copy_to_screen(recordsPicture);
    release(recordsPicture);
    return true;
}

// One row straight onto the screen, a character at a time.
void draw_row(int y, int ink, const char name[kNameLength], int score) {
    for (int j = 0; j < kNameLength; ++j) {
        textprintf_ex(screen, font, layout::ROW_NAME_X + layout::CHARACTER_STEP * j, y, ink, -1, "%c",
                      static_cast<unsigned char>(name[j]));
        rest(200);
    }
    textprintf_ex(screen, font, layout::ROW_SCORE_X, y, ink, -1, on_screen::ROW_SCORE, score);
}

// View mode: the stored table one row down. Entry mode: the ten lines just
// written, with the new entry in yellow at row `place`; with `place`
// kNotPlaced (the score no longer entered the table when it was written) no
// row is yellow.
void draw_table(const HighScoreTable& table, bool viewOnly, int place, const char newName[kNameLength],
                int score) {
    for (int row = 0; row < kTableRows; ++row) {
        if (viewOnly) {
            draw_row(layout::row_y(row + 1), grey(), table.entry[row].name, table.entry[row].score);
        } else if (row == place) {
            draw_row(layout::row_y(row), colour(layout::YELLOW), newName, score);
        } else {
            const HighScoreEntry& entry = table.entry[row < place ? row : row - 1];
            draw_row(layout::row_y(row), grey(), entry.name, entry.score);
        }
    }
}

// Everything between the refusal sound's load and the final cover. True when
// the screen ran to its end; false after an early return, which leaves the
// screen as it stands.
bool run_records(int score, bool viewOnly, SAMPLE* write_not) {
    if (!show_background()) {
        show_message(MSG_RECORDS_PICTURE);
        return false;
    }
    HighScoreTable table;
    if (!Read_Recordes(table)) {
        show_message(MSG_HIGH_SCORES);
        return false;
    }
    int place = 0;
    if (!viewOnly) {
        place = Find_Place(table, score);
        if (place == kNotPlaced) {
            textout_ex(screen, font, on_screen::NOT_PLACED, layout::RECORDS_PROMPT_AT.x,
                       layout::RECORDS_PROMPT_AT.y, grey(), -1);
            rest(800);
            return false;
        }
    }
    rest(50);
    char newName[kNameLength];
    int length = 0;
    if (!viewOnly && !Enter_Name(newName, length, write_not)) return false;
    show_background();
    SavedRecord saved{true, table, place, {}};
    if (!viewOnly) saved = Write_Recordes(table, place, newName, length, score);
    if (!saved.kept) show_message(MSG_RECORD_NOT_SAVED);
    draw_table(saved.table, viewOnly, saved.place, saved.name, score);
    textout_ex(screen, font, on_screen::PROMPT, layout::RECORDS_PROMPT_AT.x,
               layout::RECORDS_PROMPT_AT.y, grey(), -1);
    wait_for_enter();
    return true;
}

}  // namespace

void Show_Recordes(int score, bool viewOnly) {
    // Black, so that the final copy shows no leftover memory.
    BITMAP* screenCover = create_bitmap(layout::SCREEN_WIDTH, layout::SCREEN_HEIGHT);
    if (screenCover) clear_bitmap(screenCover);
    SAMPLE* write_not = load_effect(path::REFUSAL_SOUND);
    if (!write_not) {
        show_message(MSG_REFUSAL_SOUND);
    } else if (run_records(score, viewOnly, write_not)) {
        copy_to_screen(screenCover);
    }
    release(write_not);
    release(screenCover);
}
