#pragma once

inline constexpr int kBalloonSlots = 6;
inline constexpr int kStartingLives = 5;

// The game in progress. It lives for the whole run, so that a game left with
// Esc can be continued after the menu or the records screen.
struct PlayState {
    int score = 0;
    int lives = kStartingLives;
    int balloonCount = 1;  // active slots are 0 .. balloonCount - 1
    int slot = 0;          // last slot hit, or the slot just added
    bool paused = false;
    bool lost = false;
    bool soundsReady = false;  // shot and hit sounds loaded; never cleared
    // Top-left corners of the balloon sprites; a slot is spawned before its first use.
    int balloonX[kBalloonSlots] = {};
    int balloonY[kBalloonSlots] = {};
};
