// Writes tunes as the game reads them: a Standard MIDI File, format 1, with a
// tempo track and one track per part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MidiEvent {
    uint32_t tick;
    unsigned char status;  // channel message status byte, channel included
    unsigned char data1;
    unsigned char data2;
};

struct MidiTrack {
    std::vector<MidiEvent> events;
};

void add_program(MidiTrack& track, int channel, int program);
void add_controller(MidiTrack& track, int channel, int controller, int value);
void add_note(MidiTrack& track, int channel, uint32_t tick, uint32_t length, int key, int velocity);

// Every track ends at `endTick`, so a looping player restarts exactly on the bar line.
void write_midi(const std::string& gameDir, const char* stored, int ticksPerQuarter, int beatsPerMinute,
                const std::vector<MidiTrack>& tracks, uint32_t endTick);
