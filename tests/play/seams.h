// What the play code asked of the library, recorded by link seams, and the
// library brought up without a display.
#pragma once

#include <allegro.h>

#include "headless.h"

#include <string>
#include <vector>

struct SampleCall {
    const SAMPLE* sample;
    int volume, pan, frequency, loop;
};

struct TuneCall {
    const MIDI* tune;  // null: stop_midi
    int loop;
};

extern std::vector<SampleCall> sampleCalls;
extern std::vector<TuneCall> tuneCalls;  // without a timer the real player would hang
extern std::vector<std::string> messageTexts;

