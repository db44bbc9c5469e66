// What Allegro's synthesiser does with the game's tunes: which instruments it
// loads for them (src/midi.c, load_patches) and which notes it asks each to
// play (midi_note_on), so that the web page ships no more of the patch set.
#pragma once

#include <array>
#include <bitset>
#include <filesystem>

namespace instruments {

// Instruments as digmid numbers them: 0-127 the programs, 128 + key the drums.
inline constexpr int INSTRUMENTS = 256;
inline constexpr int DRUMS = 128;

struct Wanted {
    std::array<bool, INSTRUMENTS> loaded{};
    // The note each key-on passes: a drum always plays note 60.
    std::array<std::bitset<128>, INSTRUMENTS> notes{};
    // Played on a channel with pitch bends, whose notes may be moved: every
    // sample of the instrument is kept.
    std::array<bool, INSTRUMENTS> bent{};
};

// Adds a standard MIDI file's instruments and notes; throws on a file that
// is not one.
void scan_tune(const std::filesystem::path& file, Wanted& wanted);

}  // namespace instruments
