#include "seams.h"

#include "scores/enter_key.h"

std::vector<SampleCall> sampleCalls;
std::vector<TuneCall> tuneCalls;

// Replaces Allegro's own for every caller in this executable.
int play_sample(const SAMPLE* spl, int vol, int pan, int freq, int loop) {
    sampleCalls.push_back({spl, vol, pan, freq, loop});
    return 0;
}

int play_midi(MIDI* midi, int loop) {
    tuneCalls.push_back({midi, loop});
    return 0;
}

void stop_midi() { tuneCalls.push_back({nullptr, 0}); }

// The score screens' wait for Enter: nobody presses it here.
void wait_for_enter() {}
