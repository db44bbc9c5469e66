/*
 * Collects notes and set-up messages as events with absolute ticks, then serialises them into one
 * file. The add_ functions may be called in any time order, since write_midi has track_body sort
 * each track and turn ticks into the deltas between events. The bytes are built in memory chunk by
 * chunk, because a chunk's length stands before its body.
 */
#include "midi_writer.h"

#include <algorithm>

#include "game_file.h"

namespace {

void put_be(Bytes& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Cuts the value into 7-bit groups, lowest first, and writes them highest first, with the top bit
// set on every group but the last: 200 becomes 0x81 0x48. Five groups hold any 32-bit value, and 0
// still takes one byte.
void put_quantity(Bytes& out, uint32_t value) {
    unsigned char groups[5];
    int count = 0;
    do {
        groups[count++] = value & 0x7f;
        value >>= 7;
    } while (value != 0);
    while (count > 1) out.push_back(groups[--count] | 0x80);
    out.push_back(groups[0]);
}

void put_chunk(Bytes& out, const char* id, const Bytes& body) {
    out.insert(out.end(), id, id + 4);
    put_be(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
}

void put_end_of_track(Bytes& body, uint32_t delta) {
    put_quantity(body, delta);
    body.insert(body.end(), {0xff, 0x2f, 0x00});
}

// MIDI treats a note-on with velocity 0 as a release, so it must sort with the note-offs.
bool is_note_on(const MidiEvent& e) { return (e.status & 0xf0) == 0x90 && e.data2 > 0; }

Bytes track_body(const MidiTrack& track, uint32_t endTick) {
    // Set-up messages first, then note-offs before note-ons on the same tick,
    // so that a repeated key is released before it is struck again.
    std::vector<MidiEvent> events = track.events;
    // The sort must be stable so that set-up messages on one tick keep the order they were added
    // in.
    std::stable_sort(events.begin(), events.end(), [](const MidiEvent& a, const MidiEvent& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        return !is_note_on(a) && is_note_on(b);
    });
    Bytes body;
    uint32_t now = 0;
    for (const MidiEvent& e : events) {
        put_quantity(body, e.tick - now);
        now = e.tick;
        body.insert(body.end(), {e.status, e.data1});
        if ((e.status & 0xf0) != 0xc0) body.push_back(e.data2);
    }
    // `endTick` must not lie before the last event, or this unsigned difference wraps round.
    put_end_of_track(body, endTick - now);
    return body;
}

}  // namespace

void add_program(MidiTrack& track, int channel, int program) {
    track.events.push_back(
        {0, static_cast<unsigned char>(0xc0 | channel), static_cast<unsigned char>(program), 0});
}

void add_controller(MidiTrack& track, int channel, int controller, int value) {
    track.events.push_back({0, static_cast<unsigned char>(0xb0 | channel),
                            static_cast<unsigned char>(controller), static_cast<unsigned char>(value)});
}

void add_note(MidiTrack& track, int channel, uint32_t tick, uint32_t length, int key, int velocity) {
    const auto k = static_cast<unsigned char>(key);
    track.events.push_back(
        {tick, static_cast<unsigned char>(0x90 | channel), k, static_cast<unsigned char>(velocity)});
    track.events.push_back({tick + length, static_cast<unsigned char>(0x80 | channel), k, 0});
}

void write_midi(const std::string& gameDir, const char* stored, int ticksPerQuarter, int beatsPerMinute,
                const std::vector<MidiTrack>& tracks, uint32_t endTick) {
    Bytes header;
    put_be(header, 1, 2);  // format 1
    put_be(header, static_cast<uint32_t>(tracks.size() + 1), 2);
    put_be(header, static_cast<uint32_t>(ticksPerQuarter), 2);

    Bytes tempo;
    put_quantity(tempo, 0);
    tempo.insert(tempo.end(), {0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});  // 4/4
    put_quantity(tempo, 0);
    tempo.insert(tempo.end(), {0xff, 0x51, 0x03});
    // The tempo is stored as microseconds per quarter: 120 beats a minute give 500000. Three bytes
    // hold it from 4 beats a minute up.
    put_be(tempo, static_cast<uint32_t>(60000000 / beatsPerMinute), 3);
    put_end_of_track(tempo, endTick);

    Bytes file;
    put_chunk(file, "MThd", header);
    put_chunk(file, "MTrk", tempo);
    for (const MidiTrack& track : tracks) put_chunk(file, "MTrk", track_body(track, endTick));
    write_game_file(gameDir, stored, file);
}
