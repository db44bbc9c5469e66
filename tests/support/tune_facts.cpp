/*
 * Walks the raw events of a loaded MIDI, track by track, and gathers notes and programs by
 * channel. Tempo changes from every track go into one map, since a change in one track governs
 * them all; that is why the seconds are worked out only after the last track.
 */
#include "tune_facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Seven bits a byte, highest first, with the top bit set on all but the last: 0x81 0x48 gives (1
// << 7) | 0x48 = 200.
uint32_t read_quantity(const unsigned char* data, int len, int& pos) {
    uint32_t value = 0;
    while (pos < len) {
        const unsigned char byte = data[pos++];
        value = (value << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) break;
    }
    return value;
}

}  // namespace

TuneFacts examine(const MIDI* midi) {
    TuneFacts facts;
    facts.divisions = midi->divisions;
    std::map<uint32_t, uint32_t> tempo{{0, 500000}};  // tick -> microseconds per quarter
    for (int t = 0; t < MIDI_TRACKS; ++t) {
        const unsigned char* data = midi->track[t].data;
        const int len = midi->track[t].len;
        if (!data) continue;
        int pos = 0;
        uint32_t tick = 0;
        unsigned char status = 0;
        std::map<std::pair<int, int>, int> down;
        bool ended = false;
        while (pos < len && !ended) {
            tick += read_quantity(data, len, pos);
            // A byte below 0x80 here is already data: the event reuses the previous status.
            if (data[pos] & 0x80) status = data[pos++];
            if (status == 0xff) {
                const int type = data[pos++];
                const uint32_t size = read_quantity(data, len, pos);
                // Three bytes, highest first: 07 A1 20 is 500000 microseconds, or 120 quarters a
                // minute.
                if (type == 0x51) tempo[tick] = (data[pos] << 16) | (data[pos + 1] << 8) | data[pos + 2];
                ended = type == 0x2f;
                pos += size;
                continue;
            }
            if (status == 0xf0 || status == 0xf7) {
                // C++17 evaluates the right side first, so the size is added to a position already
                // past the length bytes.
                pos += read_quantity(data, len, pos);
                continue;
            }
            const int channel = status & 0x0f;
            const int kind = status & 0xf0;
            const int d1 = data[pos++];
            // Program change and channel pressure carry a single data byte.
            const int d2 = (kind == 0xc0 || kind == 0xd0) ? 0 : data[pos++];
            if (kind == 0xc0) {
                facts.programs[channel].insert(d1);
                facts.firstProgramChange.emplace(channel, tick);
            }
            // A note-on with velocity 0 counts as a note-off and falls to the branch below.
            if (kind == 0x90 && d2 > 0) {
                ++down[{channel, d1}];
                if (channel == 9) facts.drumKeys.insert(d1);
                // Tracks are read one after another, so a later track can hold an earlier note.
                if (!facts.firstNoteOn.count(channel) || tick < facts.firstNoteOn[channel]) {
                    facts.firstNoteOn[channel] = tick;
                }
                if (channel == 0) facts.melody.emplace_back(tick, d1);
                facts.firstNote = std::min(facts.firstNote, tick);
                facts.lastNote = std::max(facts.lastNote, tick);
            } else if (kind == 0x80 || kind == 0x90) {
                --down[{channel, d1}];
            }
        }
        // Surplus note-offs push a count below 0; clipping keeps them from cancelling another
        // key's hanging note.
        for (const auto& [key, count] : down) facts.hangingNotes += std::max(count, 0);
        facts.length = std::max(facts.length, tick);
    }
    // Seconds through the tempo map.
    uint32_t at = 0, us = 500000;
    double seconds = 0.0;
    for (const auto& [tick, next] : tempo) {
        // With 480 divisions, a length of 960 and a change to 250000 at tick 480, the loop adds
        // 0.5 s and the line after it 0.25 s.
        const uint32_t until = std::min(tick, facts.length);
        seconds += static_cast<double>(until - std::min(at, until)) * us / 1e6 / facts.divisions;
        at = std::max(at, until);
        us = next;
    }
    seconds += static_cast<double>(facts.length - at) * us / 1e6 / facts.divisions;
    facts.seconds = seconds;
    return facts;
}

using Tune = std::unique_ptr<MIDI, decltype(&destroy_midi)>;

TuneFacts examine_file(const std::string& file) {
    Tune tune(load_midi(file.c_str()), destroy_midi);
    if (!tune) {
        ADD_FAILURE() << "load_midi failed: " << file;
        return {};
    }
    return examine(tune.get());
}
