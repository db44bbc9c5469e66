// The points screen after a lost game: the final score in digit pictures.
#pragma once

#include <allegro.h>

extern BITMAP* number[10];  // number[d] is the picture of the digit d
extern BITMAP* tela;        // background
extern BITMAP* frase_1;     // caption before the digits
extern BITMAP* frase_2;     // caption after the digits

void Show_Points(int score);

// Releases the pictures Show_Points loaded, in the order number[0] to
// number[9], tela, frase_1, frase_2, skipping any that holds nothing.
void release_points_pictures();
