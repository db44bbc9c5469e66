// The name entry of a new record, typed onto "images\WriteName.bmp".
#pragma once

#include <allegro.h>

#include "scores/high_score_table.h"

// Takes a name of up to ten characters into newName[0..length-1], refusing
// keys with write_not. False, after its message, when the entry's picture
// cannot be loaded; nothing is typed then.
bool Enter_Name(char newName[kNameLength], int& length, SAMPLE* write_not);
