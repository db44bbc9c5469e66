/*
 * Shows a score as a row of digit pictures with two captions, then waits for Enter. Show_Points
 * loads the pictures into the globals and draws straight onto the screen. Whichever way it
 * returns, what it loaded stays in the globals until release_points_pictures runs, so that call
 * belongs before another Show_Points, which overwrites the pointers.
 */
#include "scores/points_screen.h"

#include <cstdio>

#include "scores/enter_key.h"
#include "shell/catalogue.h"
#include "shell/layout.h"
#include "shell/resources.h"

BITMAP* number[10] = {};
BITMAP* tela = nullptr;
BITMAP* frase_1 = nullptr;
BITMAP* frase_2 = nullptr;

namespace {

// Left-aligned: the first digit stands at the same place for any length.
void draw_digits(int score) {
    char digitField[11];
    for (int k = 0; k < 10; ++k) digitField[k] = '/';  // no digit: draws nothing
    std::snprintf(digitField, sizeof digitField, "%d", score);
    // The terminator snprintf writes is no '/', so it counts too: 250 leaves six slashes and gives
    // 4 columns.
    int columns = 10;
    for (int k = 0; k < 10; ++k) {
        if (digitField[k] == '/') --columns;
    }
    for (int k = 0; k < columns; ++k) {
        const char c = digitField[k];
        // Skips that terminator, and a minus sign, whose column stays empty: -5 shows its 5 in the
        // second column.
        if (c < '0' || c > '9') continue;
        const layout::Point place = layout::DIGIT_AT[c - '0'];
        draw_sprite(screen, number[c - '0'], layout::DIGIT_COLUMN * k + place.x, place.y);
    }
}

}  // namespace

void Show_Points(int score) {
    for (int d = 0; d < 10; ++d) number[d] = load_picture(path::DIGIT[d]);
    for (BITMAP* digit : number) {
        if (!digit) {
            show_message(MSG_DIGITS);
            return;
        }
    }
    tela = load_picture(path::POINTS_BACKGROUND);
    frase_1 = load_picture(path::POINTS_CAPTION_1);
    frase_2 = load_picture(path::POINTS_CAPTION_2);
    if (!tela || !frase_1 || !frase_2) {
        show_message(MSG_POINTS_PICTURES);
        return;
    }
    SAMPLE* pan = load_effect(path::EXPLOSION_SOUND);
    if (!pan) {
        show_message(MSG_EXPLOSION);
        return;
    }
    blit(tela, screen, 0, 0, 0, 0, layout::SCREEN_WIDTH, layout::SCREEN_HEIGHT);
    draw_sprite(screen, frase_1, layout::CAPTION_1_AT.x, layout::CAPTION_1_AT.y);
    rest(3000);
    play_sample(pan, 255, 255, 1000, 0);
    draw_digits(score);
    draw_sprite(screen, frase_2, layout::CAPTION_2_AT.x, layout::CAPTION_2_AT.y);
    textout_ex(screen, font, on_screen::PROMPT, layout::POINTS_PROMPT_AT.x,
               layout::POINTS_PROMPT_AT.y, colour(layout::POINTS_PROMPT_COLOUR), -1);
    wait_for_enter();
    release(pan);
}

void release_points_pictures() {
    // By reference, so that release gets the array's own pointer, not a copy.
    for (BITMAP*& digit : number) release(digit);
    release(tela);
    release(frase_1);
    release(frase_2);
}
