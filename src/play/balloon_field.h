// The balloon rules: spawn, rise, escape, hit, the balloon count for a score
// and the loss test, as plain functions over the arrays of PlayState.
#pragma once

#include <allegro.h>

#include "play/play_state.h"

extern BITMAP* ballon[kBalloonSlots];  // each slot's own copy of its sprite
extern SAMPLE* shot;                   // the shot sound
extern SAMPLE* sucess;                 // the hit sound

// 0 no hit, 1 at least one hit, 2 the effect sounds could not be loaded.
int BallonShot(int x, int y, int balloonX[], int balloonY[], int& score, int balloonCount, int& slot,
               bool& soundsReady);
void Speed(int balloonY[], int balloonCount);
void Create_Ballon(int balloonX[], int balloonY[], int slot);
int Upgrade(int score);
bool BallonLimite(int balloonY[], int& escapedSlot, int balloonCount);
bool LOSE(int lives);
void load();
