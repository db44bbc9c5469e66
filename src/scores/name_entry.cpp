#include "scores/name_entry.h"

#include "shell/catalogue.h"
#include "shell/resources.h"

namespace {

void refuse(SAMPLE* write_not) { play_sample(write_not, 255, 255, 1000, 0); }

// The character of a Backspace, also of Ctrl+H.
constexpr int kBackspaceCode = 8;

// What a name cannot hold. Space, tab, line feed, vertical tab, form feed and
// carriage return: the file reader skips them. The code 0 of a key that types
// no character (an arrow, a function key): it would take a place in the name
// and show as a gap. The other control characters (Esc, Delete, Ctrl+letter)
// and what lies beyond Latin-1, the file's one byte a letter: the font has no
// picture for them.
bool is_refused_code(int c) {
    return c == ' ' || (c < 32 && c != kBackspaceCode) || (c >= 127 && c < 160) || c > 255;
}

// The index of the last cell of a name: a cursor beyond it means the name is full.
constexpr int kLastCell = kNameLength - 1;

// Enter's character, 13, also comes from Ctrl+M; only the key itself ends a name.
bool is_enter(int character, int scancode) {
    return character == '\r' && (scancode == KEY_ENTER || scancode == KEY_ENTER_PAD);
}

// A fresh copy of the picture, so the previous echo is gone.
void echo(BITMAP*& picture, const char newName[kNameLength], int cursor) {
    release(picture);
    picture = load_picture(path::NAME_ENTRY);
    if (!picture) return;
    for (int i = 0; i <= cursor; ++i) {
        textprintf_ex(picture, font, layout::ECHO_AT.x + layout::CHARACTER_STEP * i, layout::ECHO_AT.y,
                      colour(layout::GREY), -1, "%c", static_cast<unsigned char>(newName[i]));
    }
}

}  // namespace

bool Enter_Name(char newName[kNameLength], int& length, SAMPLE* write_not) {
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
        // so Space, Backspace and Enter are also known by the key read. The
        // first key goes anyway, whatever it is.
        // The whole character, not readkey's '^' for what lies beyond Latin-1.
        int scancode = 0;
        const int character = ureadkey(&scancode);
        const bool enter = key[KEY_ENTER] || (firstKeySeen && is_enter(character, scancode));
        const bool backspace = key[KEY_BACKSPACE] || (firstKeySeen && character == kBackspaceCode);
        bool refusedCode = false;
        if (cursor <= kLastCell) {
            newName[cursor] = static_cast<char>(character);
            refusedCode = firstKeySeen && is_refused_code(character) && !enter;
        } else {
            refuse(write_not);  // ten held: the key is not added
        }
        // The first key is one left over from before this screen.
        if (!firstKeySeen) {
            newName[cursor] = ' ';
            --cursor;
            firstKeySeen = true;
        }
        const bool refused = key[KEY_SPACE] || refusedCode;
        if (refused) {
            if (cursor > -1) --cursor;
            refuse(write_not);
        }
        if (backspace && cursor >= 0) {
            // The key just read, unless the refusal took it back already; then
            // the character before it.
            if (!refused) {
                if (cursor <= kLastCell) newName[cursor] = ' ';
                --cursor;
            }
            if (cursor >= 0) {
                newName[cursor] = ' ';
                --cursor;
            }
        }
        if (!enter && cursor <= kLastCell) echo(picture, newName, cursor);
        if (enter) entryDone = true;
        if (cursor <= kLastCell && !entryDone) ++cursor;
        clear_keybuf();  // key repeats and presses typed meanwhile
    }
    release(picture);
    length = cursor < 0 ? 0 : cursor;
    return true;
}
