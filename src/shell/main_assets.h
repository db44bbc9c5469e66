#pragma once

#include <allegro.h>

// The pictures, the move sound and the tune that `main` holds for the run.
// Null until loaded, and cleared again whenever released.
struct MainAssets {
    BITMAP* menuBackground = nullptr;
    BITMAP* menuContinue = nullptr;
    BITMAP* menuNewGame = nullptr;
    BITMAP* menuExit = nullptr;
    BITMAP* menuRecords = nullptr;
    BITMAP* crosshair = nullptr;
    BITMAP* mouseLayer = nullptr;
    BITMAP* sky = nullptr;
    SAMPLE* moveSound = nullptr;
    MIDI* music = nullptr;  // the menu, play or end tune, whichever was loaded last
};
