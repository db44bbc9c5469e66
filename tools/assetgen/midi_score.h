// A small score notation for the tunes: melodies as note names with lengths,
// accompaniment as one-bar step patterns over a chord chart, drums as step grids.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "midi_writer.h"

// A malformed score is a fault in the generator: prints `what` and stops the
// build rather than write a wrong tune.
void require(bool ok, const std::string& what);

// The grid: sixteenth notes, sixteen to the 4/4 bar.
constexpr int TICKS_PER_QUARTER = 96;
constexpr uint32_t STEP = TICKS_PER_QUARTER / 4;
constexpr int STEPS_PER_BAR = 16;
constexpr uint32_t BAR = STEP * STEPS_PER_BAR;
constexpr int DRUM_CHANNEL = 9;

struct Chord {
    int root;                    // pitch class, 0 = C
    std::vector<int> intervals;  // semitones above the root, the root's 0 first
};

// One token per bar, separated by blanks: "C", "Am", "G7", "Dm7", "Bbmaj7";
// "Dm,G" splits its bar into two halves. Returns one chord per half bar.
std::vector<Chord> parse_chords(const std::string& chart);

// Writes a melody: blank-separated "KEY:STEPS" tokens, KEY a note name with its
// octave ("C5", "F#4", "Bb3"; C4 is key 60) or "r" for a rest. Returns its length in steps.
int add_line(MidiTrack& track, int channel, uint32_t start, const std::string& notes, int velocity);

// Plays a one-bar pattern in every bar of the chord chart, from `start`. Each
// step is '.' (nothing), '-' (the previous note goes on), 'c' (the whole chord,
// voiced within the octave from `low`), or a chord tone counted from the root
// placed in that octave: '1' root, '3' third, '5' fifth, '7' seventh (the octave
// for triads), '8' the root an octave up.
void add_pattern(MidiTrack& track, int channel, uint32_t start, const std::string& pattern,
                 const std::vector<Chord>& halfBars, int low, int velocity);

// One drum's bar: 'X' accent, 'x' normal, 'o' soft, 'g' ghost, '.' silent.
struct DrumLine {
    int key;
    const char* steps;
};
void add_drums(MidiTrack& track, uint32_t barStart, const std::vector<DrumLine>& lines);
