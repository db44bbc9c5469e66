/*
 * Reads the score notation and turns it into notes appended to a MidiTrack. Text is checked as it
 * is parsed, and require ends the program at the first token that does not fit, so the code after
 * a check can rely on it. Melodies pass token by token through key_of; accompaniment first goes
 * through parse_chords, whose half-bar chords add_pattern then combines with a step pattern.
 * Positions are counted in steps and become ticks only when a note is added.
 */
#include "midi_score.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

void require(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "assetgen: bad score: %s\n", what.c_str());
    std::exit(1);
}

namespace {

std::vector<std::string> tokens(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string token; in >> token;) out.push_back(token);
    return out;
}

// Reads "C", "F#", "Bb" at the front of `name`, returns the pitch class and how many characters it took.
int pitch_class(const std::string& name, std::size_t& used) {
    static const int natural[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    require(!name.empty() && name[0] >= 'A' && name[0] <= 'G', "note name " + name);
    int pc = natural[name[0] - 'A'];
    used = 1;
    if (name.size() > 1 && (name[1] == '#' || name[1] == 'b')) {
        pc += name[1] == '#' ? 1 : -1;
        used = 2;
    }
    // Adding 12 keeps the remainder from going negative: Cb gives -1 and wraps to 11, B# gives 12
    // and wraps to 0.
    return (pc + 12) % 12;
}

Chord parse_chord(const std::string& name) {
    struct Quality {
        const char* suffix;
        std::vector<int> intervals;
    };
    static const Quality qualities[] = {{"", {0, 4, 7}},
                                        {"m", {0, 3, 7}},
                                        {"7", {0, 4, 7, 10}},
                                        {"m7", {0, 3, 7, 10}},
                                        {"maj7", {0, 4, 7, 11}}};
    std::size_t used = 0;
    const int root = pitch_class(name, used);
    // The whole rest of the name has to equal a suffix, so the table's order does not matter:
    // "Bbmaj7" leaves "maj7" after the root 10, and "" matches only a bare root.
    for (const Quality& quality : qualities) {
        if (name.compare(used, std::string::npos, quality.suffix) == 0) return Chord{root, quality.intervals};
    }
    require(false, "chord " + name);
    return {};
}

int key_of(const std::string& name) {
    std::size_t used = 0;
    const int pc = pitch_class(name, used);
    // Exactly one octave digit may follow the pitch, so F#4 passes and C10 does not.
    require(used + 1 == name.size() && name[used] >= '0' && name[used] <= '9', "note " + name);
    return 12 * (name[used] - '0' + 1) + pc;
}

// The root's key within the octave from `low`.
int root_key(const Chord& chord, int low) { return low + (chord.root - low % 12 + 24) % 12; }

std::vector<int> keys_for(char step, const Chord& chord, int low) {
    // With `low` 43 and root C this is 43 + (0 - 7 + 24) % 12 = 48; the 24 keeps the left side of
    // % positive.
    const int root = root_key(chord, low);
    switch (step) {
        case 'c': {
            std::vector<int> keys;
            // Tones that would leave the octave fold back to its bottom: G7 from 48 has root 55
            // and gives 55, 59, 50, 53.
            for (int interval : chord.intervals) keys.push_back(low + (root + interval - low) % 12);
            return keys;
        }
        case '1':
            return {root};
        case '3':
            return {root + chord.intervals[1]};
        case '5':
            return {root + chord.intervals[2]};
        case '7':
            return {root + (chord.intervals.size() > 3 ? chord.intervals[3] : 12)};
        case '8':
            return {root + 12};
    }
    require(false, std::string("pattern step ") + step);
    return {};
}

int drum_velocity(char step) {
    if (step == '.') return 0;
    static const char levels[] = "Xxog";
    static const int velocities[] = {118, 96, 66, 42};
    const char* level = std::strchr(levels, step);
    // strchr also finds the string's closing zero, which would index past the velocities, so '\0'
    // is refused separately.
    require(level != nullptr && step != '\0', std::string("drum step ") + step);
    return velocities[level - levels];
}

// Beats speak a little louder than the steps between them.
int accented(int velocity, int step) { return velocity + (step % 4 == 0 ? 8 : 0); }

}  // namespace

std::vector<Chord> parse_chords(const std::string& chart) {
    std::vector<Chord> halves;
    for (const std::string& bar : tokens(chart)) {
        const std::size_t comma = bar.find(',');
        const Chord first = parse_chord(bar.substr(0, comma));
        halves.push_back(first);
        // A bar without a comma counts twice, so the result holds two entries for each bar, as
        // add_pattern expects.
        halves.push_back(comma == std::string::npos ? first : parse_chord(bar.substr(comma + 1)));
    }
    return halves;
}

int add_line(MidiTrack& track, int channel, uint32_t start, const std::string& notes, int velocity) {
    int steps = 0;
    for (const std::string& token : tokens(notes)) {
        const std::size_t colon = token.find(':');
        require(colon != std::string::npos, "melody token " + token);
        const int length = std::atoi(token.c_str() + colon + 1);
        // atoi gives 0 when no digits follow the colon, so a missing length is caught here too.
        require(length > 0, "melody length " + token);
        const std::string name = token.substr(0, colon);
        if (name != "r") {
            // A little air before the next note keeps the line articulate.
            add_note(track, channel, start + steps * STEP, length * STEP - STEP / 4, key_of(name),
                     accented(velocity, steps));
        }
        steps += length;
    }
    return steps;
}

void add_pattern(MidiTrack& track, int channel, uint32_t start, const std::string& pattern,
                 const std::vector<Chord>& halfBars, int low, int velocity) {
    require(pattern.size() == STEPS_PER_BAR, "pattern " + pattern);
    const std::size_t bars = halfBars.size() / 2;
    for (std::size_t bar = 0; bar < bars; ++bar) {
        for (int step = 0; step < STEPS_PER_BAR; ++step) {
            const char symbol = pattern[step];
            // A '-' was already counted into the note before it; one with no note before it in the
            // bar stays silent.
            if (symbol == '.' || symbol == '-') continue;
            int held = 1;
            while (step + held < STEPS_PER_BAR && pattern[step + held] == '-') ++held;
            // The chord is picked where the note starts, so a note held across the middle of the
            // bar keeps the first half's chord.
            const Chord& chord = halfBars[2 * bar + (step >= STEPS_PER_BAR / 2 ? 1 : 0)];
            const uint32_t tick = start + bar * BAR + step * STEP;
            for (int key : keys_for(symbol, chord, low)) {
                add_note(track, channel, tick, held * STEP - STEP / 6, key, accented(velocity, step));
            }
        }
    }
}

void add_drums(MidiTrack& track, uint32_t barStart, const std::vector<DrumLine>& lines) {
    for (const DrumLine& line : lines) {
        // Checking the length first keeps the loop below inside the string.
        require(std::strlen(line.steps) == STEPS_PER_BAR, std::string("drum line ") + line.steps);
        for (int step = 0; step < STEPS_PER_BAR; ++step) {
            const int velocity = drum_velocity(line.steps[step]);
            if (velocity > 0) {
                add_note(track, DRUM_CHANNEL, barStart + step * STEP, STEP / 2, line.key, velocity);
            }
        }
    }
}
