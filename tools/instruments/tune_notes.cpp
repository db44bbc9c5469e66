/*
 * Reads a MIDI file into a flat list of channel events, then replays that list to add to the
 * caller's Wanted the patches loaded and the notes struck. Chunks are walked one by one, and each
 * track's delta times are summed into absolute times. The merged list must be sorted before the
 * replay, because a note counts for whichever program its channel holds at that moment. Entries in
 * Wanted are only ever set, so several tunes can be gathered into one.
 */
#include "tune_notes.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace instruments {

namespace {

constexpr int DRUM_CHANNEL = 9;

struct Event {
    unsigned long time;
    // The size of the shared list when the event was added, so it is unique and keeps file order
    // within a track, which std::sort alone would not.
    std::size_t track, order;
    unsigned char status, data;
    unsigned char velocity;
};

std::string file_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned long big_endian(const std::string& bytes, std::size_t at, int count) {
    unsigned long value = 0;
    // The cast stops bytes from 0x80 up being sign-extended over the higher ones; at() throws if
    // the file ends early. Bytes 00 00 01 2c give 300.
    for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// A variable-length number of a track, as Allegro reads it.
unsigned long variable_length(const std::string& track, std::size_t& at) {
    unsigned long value = 0;
    unsigned char byte;
    do {
        byte = static_cast<unsigned char>(track.at(at++));
        // Seven bits per byte, high bit set on all but the last: 81 48 gives 1 * 128 + 72 = 200.
        value = value << 7 | (byte & 0x7f);
    } while (byte & 0x80);
    return value;
}

// A track's channel events, with running status; meta and system events are
// stepped over.
void read_track(const std::string& track, std::size_t number, std::vector<Event>& events) {
    std::size_t at = 0;
    unsigned long time = 0;
    unsigned char running = 0;
    while (at < track.size()) {
        time += variable_length(track, at);
        if (at >= track.size()) break;
        unsigned char status = static_cast<unsigned char>(track[at]);
        if (status & 0x80) {
            ++at;
            if (status != 0xf0 && status != 0xf7 && status != 0xff) running = status;
        } else {
            // No status byte here, so at stays on the first data byte. Before any status has been
            // seen, running is 0 and the switch throws.
            status = running;
        }
        // The mask keeps data within 0-127, so DRUMS + data stays below INSTRUMENTS.
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(track.at(at + i) & 0x7f); };
        switch (status >> 4) {
            case 0x8: case 0x9: case 0xa: case 0xb: case 0xe:
                events.push_back({time, number, events.size(), status, byte(0), byte(1)});
                at += 2;
                break;
            case 0xc: case 0xd:
                events.push_back({time, number, events.size(), status, byte(0), 0});
                at += 1;
                break;
            case 0xf:
                if (status == 0xff) ++at;  // the meta event's type
                // The right side is evaluated first, so the length is added to at after it has
                // moved past the length bytes.
                at += variable_length(track, at);
                break;
            default: throw std::runtime_error("a track without a status byte");
        }
    }
}

}  // namespace

void scan_tune(const std::filesystem::path& file, Wanted& wanted) {
    const std::string bytes = file_bytes(file);
    if (bytes.compare(0, 4, "MThd") != 0) throw std::runtime_error(file.string() + " is no MIDI file");
    std::vector<Event> events;
    std::size_t tracks = 0;
    for (std::size_t at = 8 + big_endian(bytes, 4, 4); at + 8 <= bytes.size();) {
        const std::size_t length = big_endian(bytes, at + 4, 4);
        if (bytes.compare(at, 4, "MTrk") == 0) read_track(bytes.substr(at + 8, length), tracks++, events);
        at += 8 + length;
    }
    // Allegro plays the tracks side by side, in time; at the same moment, the
    // earlier track first.
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return std::tie(a.time, a.track, a.order) < std::tie(b.time, b.track, b.order);
    });

    // Every program change loads its patch, every drum note its drum; the
    // piano is always loaded. Channels start on program 0.
    wanted.loaded[0] = true;
    // Gathered in a pass of its own, so a bend also marks notes struck before it.
    std::array<bool, 16> bends{};
    for (const Event& e : events) {
        if (e.status >> 4 == 0xe) bends[e.status & 0x0f] = true;
    }
    std::array<int, 16> program{};
    for (const Event& e : events) {
        const int channel = e.status & 0x0f;
        if (e.status >> 4 == 0xc) {
            program[channel] = e.data;
            wanted.loaded[e.data] = true;
        } else if (e.status >> 4 == 0x9 && channel == DRUM_CHANNEL) {
            wanted.loaded[DRUMS + e.data] = true;  // loaded, even for a note on at no volume
            if (e.velocity > 0) wanted.notes[DRUMS + e.data].set(60);
        } else if (e.status >> 4 == 0x9 && e.velocity > 0) {
            wanted.notes[program[channel]].set(e.data);
            if (bends[channel]) wanted.bent[program[channel]] = true;
        }
    }
}

}  // namespace instruments
