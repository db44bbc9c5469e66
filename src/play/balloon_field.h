// The balloon rules: spawn, rise, escape, hit, the balloon count for a score
// and the loss test, as plain functions over the arrays of PlayState.
#pragma once

#include <allegro.h>

#include "play/play_state.h"

extern BITMAP* ballon[kBalloonSlots];  // each slot's own copy of its sprite
extern SAMPLE* shot;                   // the shot sound
extern SAMPLE* sucess;                 // the hit sound

inline constexpr int kPointsPerBalloon = 10;

// 0 no hit, 1 at least one hit, 2 the effect sounds could not be loaded.
int BallonShot(int x, int y, int balloonX[], int balloonY[], int& score, int balloonCount, int& slot,
               bool& soundsReady);
void Speed(int balloonY[], int balloonCount);
void Create_Ballon(int balloonX[], int balloonY[], int slot);
int Upgrade(int score);
bool BallonLimite(int balloonY[], int& escapedSlot, int balloonCount);
bool LOSE(int lives);

// Loads every slot's sprite from its file.
void load();
// Whether each of the three files gave its slots a sprite: tested on the
// first slot of each, as one load of a file stands for the others.
bool balloons_loaded();
void release_balloons();
// The shot and hit sounds, which BallonShot loads on its first call.
void release_effect_sounds();
