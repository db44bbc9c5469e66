// PLACEHOLDER: replaced by the points screen.
#include "scores/points_screen.h"
BITMAP* number[10] = {};
BITMAP* tela = nullptr;
BITMAP* frase_1 = nullptr;
BITMAP* frase_2 = nullptr;
