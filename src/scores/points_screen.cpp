#include "scores/points_screen.h"

#include <cstdio>

#include "scores/enter_key.h"
#include "shell/catalogue.h"
#include "shell/resources.h"

BITMAP* number[10] = {};
BITMAP* tela = nullptr;
BITMAP* frase_1 = nullptr;
BITMAP* frase_2 = nullptr;

namespace {

struct DigitPlace {
    int x, y;  // x of the first column; each further column is 22 px to the right
};

// The digit pictures differ in size, so each has its own offset.
constexpr DigitPlace kDigitPlace[10] = {{305, 252}, {305, 250}, {305, 251}, {307, 252}, {307, 252},
                                        {308, 252}, {306, 250}, {305, 250}, {303, 252}, {305, 252}};

// Left-aligned: the first digit stands at the same place for any length.
void draw_digits(int score) {
    char digitField[11];
    for (int k = 0; k < 10; ++k) digitField[k] = '/';  // no digit: draws nothing
    std::snprintf(digitField, sizeof digitField, "%d", score);
    int columns = 10;
    for (int k = 0; k < 10; ++k) {
        if (digitField[k] == '/') --columns;
    }
    for (int k = 0; k < columns; ++k) {
        const char c = digitField[k];
        if (c < '0' || c > '9') continue;
        const DigitPlace place = kDigitPlace[c - '0'];
        draw_sprite(screen, number[c - '0'], 22 * k + place.x, place.y);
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
    blit(tela, screen, 0, 0, 0, 0, 800, 600);
    draw_sprite(screen, frase_1, 100, 245);
    rest(3000);
    play_sample(pan, 255, 255, 1000, 0);
    draw_digits(score);
    draw_sprite(screen, frase_2, 400, 255);
    textout_ex(screen, font, "pressione enter para continuar...", 50, 550, makecol(255, 0, 0), -1);
    wait_for_enter();
    release(pan);
}

void release_points_pictures() {
    for (BITMAP*& digit : number) release(digit);
    release(tela);
    release(frase_1);
    release(frase_2);
}
