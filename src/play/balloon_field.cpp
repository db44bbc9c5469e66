#include "play/balloon_field.h"

#include <cstdlib>
#include <initializer_list>
#include <ctime>

#include "shell/catalogue.h"
#include "shell/layout.h"
#include "shell/resources.h"

BITMAP* ballon[kBalloonSlots] = {};
SAMPLE* shot = nullptr;
SAMPLE* sucess = nullptr;

namespace {

// Seeded on the first spawn only: reseeding with the clock's seconds on every
// spawn would give every balloon of the same second the same x.
bool generatorSeeded = false;

// One file per slot; the colour of a slot never changes.
const char* const kBalloonPicture[kBalloonSlots] = {path::BALLOON_GREY, path::BALLOON_RED,
                                                    path::BALLOON_RED,  path::BALLOON_GREEN,
                                                    path::BALLOON_GREY, path::BALLOON_GREEN};

// Whether `slot` is the first of the slots that share its file.
bool first_of_its_file(int slot) {
    for (int earlier = 0; earlier < slot; ++earlier) {
        if (kBalloonPicture[earlier] == kBalloonPicture[slot]) return false;
    }
    return true;
}

}  // namespace

int BallonShot(int x, int y, int balloonX[], int balloonY[], int& score, int balloonCount, int& slot,
               bool& soundsReady) {
    if (!soundsReady) {
        // Both loads are attempted, so one test covers either file missing.
        release_effect_sounds();
        shot = load_effect(path::SHOT_SOUND);
        sucess = load_effect(path::HIT_SOUND);
        if (!shot || !sucess) return 2;
        soundsReady = true;
    }
    int result = 0;
    for (int i = 0; i < balloonCount; ++i) {
        const int left = balloonX[i] + layout::HIT.left;
        const int right = balloonX[i] + layout::HIT.right;
        const int top = balloonY[i] + layout::HIT.top;
        const int bottom = balloonY[i] + layout::HIT.bottom;
        // The button is read afresh for every slot: each active balloon is a shot of its own.
        if (mouse_b & 1) {
            play_sample(shot, 120, 120, 1000, 0);
            if (left <= x && x <= right && top <= y && y <= bottom) {
                play_sample(sucess, 255, 255, 1000, 0);
                slot = i;
                score += kPointsPerBalloon;
                result = 1;
            }
        }
    }
    return result;
}

void Speed(int balloonY[], int balloonCount) {
    for (int i = 0; i < balloonCount; ++i) balloonY[i] -= 8 + i * (balloonCount - 1);
}

void Create_Ballon(int balloonX[], int balloonY[], int slot) {
    if (!generatorSeeded) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        generatorSeeded = true;
    }
    int value = 0;
    for (int draw = 0; draw < 10; ++draw) value = std::rand();
    balloonX[slot] = value % 700;
    balloonY[slot] = layout::SCREEN_HEIGHT;  // top edge on the bottom of the window: not yet visible
}

int Upgrade(int score) {
    int count = 1;
    for (int threshold : {49, 199, 419, 749, 1100}) {
        if (score > threshold) ++count;
    }
    return count;
}

bool BallonLimite(int balloonY[], int& escapedSlot, int balloonCount) {
    bool escaped = false;
    for (int i = 0; i < balloonCount; ++i) {
        if (balloonY[i] < 0) {
            escapedSlot = i;
            escaped = true;
        }
    }
    return escaped;
}

bool LOSE(int lives) { return lives == 0; }

void load() {
    for (int i = 0; i < kBalloonSlots; ++i) ballon[i] = load_picture(kBalloonPicture[i]);
}

bool balloons_loaded() {
    for (int i = 0; i < kBalloonSlots; ++i) {
        if (first_of_its_file(i) && !ballon[i]) return false;
    }
    return true;
}

void release_balloons() {
    for (BITMAP*& sprite : ballon) release(sprite);
}

void release_effect_sounds() {
    release(shot);
    release(sucess);
}
