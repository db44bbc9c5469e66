// What the play code asked of the library, recorded by link seams, and the
// library brought up without a display. Messages and the key buffer go to
// the shared stand-ins (stand_ins.h).
#pragma once

#include <allegro.h>

#include <vector>

#include "headless.h"
#include "stand_ins.h"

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
