#include "scores/name_entry.h"

#include "shell/catalogue.h"
#include "shell/resources.h"

namespace {

void refuse(SAMPLE* write_not) { play_sample(write_not, 255, 255, 1000, 0); }

// Space, tab, line feed, vertical tab, form feed, carriage return: the file
// reader skips them, so they must never be part of a name.
bool is_blank_code(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// The character of a Backspace, also of Ctrl+H.
constexpr char kBackspaceCode = 8;

// A fresh copy of the picture, so the previous echo is gone.
void echo(BITMAP*& picture, const char newName[10], int cursor) {
    release(picture);
    picture = load_picture(path::NAME_ENTRY);
    if (!picture) return;
    for (int i = 0; i <= cursor; ++i) {
        textprintf_ex(picture, font, layout::ECHO_AT.x + layout::CHARACTER_STEP * i, layout::ECHO_AT.y,
                      colour(layout::GREY), -1, "%c", static_cast<unsigned char>(newName[i]));
    }
}

}  // namespace

bool Enter_Name(char newName[10], int& length, SAMPLE* write_not) {
    BITMAP* picture = load_picture(path::NAME_ENTRY);
    if (!picture) {
        show_message(MSG_NAME_PICTURE);
        return false;
    }
    // While one key is handled, cursor is the index of the last character
    // held (-1 for none); between keys it is the count.
    int cursor = 0;
    bool firstKeySeen = false;
    bool entryDone = false;
    while (!entryDone) {
        copy_to_screen(picture);
        if (!keypressed()) continue;
        // A press shorter than a poll of the key states never shows in key[],
        // so Space and Backspace are also known by the character read. The
        // first key goes anyway, whatever it is.
        bool blank = false;
        bool backspace = key[KEY_BACKSPACE];
        if (cursor <= 9) {
            newName[cursor] = static_cast<char>(readkey() & 0xff);
            blank = firstKeySeen && is_blank_code(newName[cursor]) && !key[KEY_ENTER];
            backspace = backspace || (firstKeySeen && newName[cursor] == kBackspaceCode);
        } else {
            // Ten held: the key is not added, and only a Backspace acts.
            refuse(write_not);
            backspace = backspace || (readkey() & 0xff) == kBackspaceCode;
        }
        // The first key is one left over from before this screen.
        if (!firstKeySeen) {
            newName[cursor] = ' ';
            --cursor;
            firstKeySeen = true;
        }
        const bool refused = key[KEY_SPACE] || blank;
        if (refused) {
            if (cursor > -1) --cursor;
            refuse(write_not);
        }
        if (backspace && cursor >= 0) {
            // The key just read, unless the refusal took it back already; then
            // the character before it.
            if (!refused) {
                if (cursor <= 9) newName[cursor] = ' ';
                --cursor;
            }
            if (cursor >= 0) {
                newName[cursor] = ' ';
                --cursor;
            }
        }
        if (!key[KEY_ENTER] && cursor <= 9) echo(picture, newName, cursor);
        if (key[KEY_ENTER]) entryDone = true;
        if (cursor <= 9 && !entryDone) ++cursor;
        clear_keybuf();  // key repeats and presses typed meanwhile
    }
    release(picture);
    length = cursor < 0 ? 0 : cursor;
    return true;
}
