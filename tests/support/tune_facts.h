// A tune read back event by event: what the tests judge of the generated .mid
// files (their length and loop, their parts, the instruments they ask for).
#pragma once

#include <allegro.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct TuneFacts {
    int divisions = 0;
    uint32_t length = 0;                                      // ticks, up to the last track's end
    double seconds = 0.0;                                     // the same, through the tempo map
    std::map<int, std::set<int>> programs;                    // channel -> programs set
    std::map<int, uint32_t> firstProgramChange, firstNoteOn;  // channel -> tick
    std::set<int> drumKeys;                                   // keys struck on the drum channel (9)
    int hangingNotes = 0;  // keys still down when their track ends
    uint32_t firstNote = UINT32_MAX, lastNote = 0;
    std::vector<std::pair<uint32_t, int>> melody;  // (tick, key) of channel 0's notes
};

// Reads the tracks as Allegro's loader stored them.
TuneFacts examine(const MIDI* midi);

// The tune in `file`, through load_midi (the library must be started); a
// test failure and no facts when it does not load.
TuneFacts examine_file(const std::string& file);
