/*
 * Finds which samples of a patch a set of notes would sound, and rebuilds the patch with a chosen
 * few. Both public functions first walk the sample headers with samples_of, which also checks that
 * the samples fill the file exactly, so the offsets they then use lie inside it. They number the
 * samples alike, which lets the marks from samples_played serve as the choice given to patch_with.
 */
#include "gus_patch.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace instruments {

namespace {

// The file's header, its one instrument's and its one layer's: 239 bytes,
// the layer's sample count last but the reserved bytes. Then each sample: a
// header of 96 bytes whose data follows it.
constexpr std::size_t HEADER = 239, SAMPLE_HEADER = 96;
// These offsets count from the start of the file, those on the next line from the start of a
// sample's header.
constexpr std::size_t WAVEFORMS = 85, DATA_SIZE = 89, INSTRUMENT_SIZE = 147, LAYER_SIZE = 194, SAMPLES = 198;
constexpr std::size_t LENGTH = 8, LOW_FREQUENCY = 22, HIGH_FREQUENCY = 26;
constexpr std::size_t MAX_LAYERS = 64;  // digmid reads no further samples

unsigned long little_endian(const std::string& bytes, std::size_t at, int count) {
    unsigned long value = 0;
    // Starting from the highest byte, 34 12 in hex gives 0x12 and then 0x1234. Reading past the
    // end throws.
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

void put_little_endian(std::string& bytes, std::size_t at, int count, unsigned long value) {
    for (int i = 0; i < count; ++i) bytes.at(at + i) = static_cast<char>(value >> 8 * i & 0xff);
}

struct Sample {
    std::size_t at, size;  // header and data
    long low, high;        // the frequencies it plays, in millihertz
};

std::vector<Sample> samples_of(const std::string& patch) {
    if (patch.size() < HEADER || patch.compare(0, 22, std::string("GF1PATCH110\0ID#000002\0", 22)) != 0) {
        throw std::runtime_error("not a GUS patch");
    }
    std::vector<Sample> samples;
    std::size_t at = HEADER;
    for (int i = 0; i < static_cast<unsigned char>(patch[SAMPLES]); ++i) {
        if (at + SAMPLE_HEADER > patch.size()) throw std::runtime_error("a patch cut short");
        const std::size_t size = SAMPLE_HEADER + little_endian(patch, at + LENGTH, 4);
        // Going through int makes the 32-bit field signed where long is wider: all bits set reads
        // as -1, not 4294967295.
        samples.push_back({at, size, static_cast<long>(static_cast<int>(little_endian(patch, at + LOW_FREQUENCY, 4))),
                           static_cast<long>(static_cast<int>(little_endian(patch, at + HIGH_FREQUENCY, 4)))});
        at += size;
    }
    // A data length that runs past the end is caught here, or by the header check of the next
    // round. The cut to 64 comes afterwards, as the test needs every sample.
    if (at != patch.size()) throw std::runtime_error("a patch whose samples do not fill it");
    if (samples.size() > MAX_LAYERS) samples.resize(MAX_LAYERS);
    return samples;
}

// digmid_init's table of note frequencies in millihertz: A10 at 14080 Hz,
// each semitone below divided off in single precision.
std::array<long, 130> note_frequencies() {
    std::array<long, 130> table{};
    table[129] = 14080000;
    float f = 14080000;
    // Entry 69 lies 60 semitones, five halvings, below the top entry, so it comes to about 440000.
    for (int i = 128; i >= 0; --i) {
        f = static_cast<float>(f / std::pow(2.0, 1.0 / 12.0));
        table[i] = static_cast<long>(f);
    }
    return table;
}

}  // namespace

std::vector<bool> samples_played(const std::string& patch, const std::bitset<128>& notes) {
    static const std::array<long, 130> frequency = note_frequencies();
    const std::vector<Sample> samples = samples_of(patch);
    std::vector<bool> played(samples.size(), false);
    for (int note = 0; note < 128; ++note) {
        if (!notes[note] || samples.empty()) continue;
        // A lone sample sounds for any note, whatever its range.
        if (samples.size() == 1) {
            played[0] = true;
            continue;
        }
        // digmid_key_on: up to five samples whose range holds the note, or
        // else the one whose range ends nearest it.
        const long freq = frequency[note];
        int best = -1, best_diff = INT_MAX, sounded = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (freq >= samples[i].low && freq <= samples[i].high) {
                played[i] = true;
                if (++sounded > 4) break;
            } else {
                const int diff = static_cast<int>(std::min(std::labs(freq - samples[i].low), std::labs(freq - samples[i].high)));
                // The strict comparison leaves a tie to the earlier sample. A note at 310000 is
                // 10000 away from a range of 200000 to 300000.
                if (diff < best_diff) {
                    best_diff = diff;
                    best = static_cast<int>(i);
                }
            }
        }
        if (sounded == 0 && best >= 0) played[best] = true;
    }
    return played;
}

std::string patch_with(const std::string& patch, const std::vector<bool>& keep) {
    const std::vector<Sample> samples = samples_of(patch);
    std::string out = patch.substr(0, HEADER);
    unsigned long kept = 0, dropped = 0, dropped_data = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Samples beyond the end of the marks count as dropped.
        if (i < keep.size() && keep[i]) {
            out += patch.substr(samples[i].at, samples[i].size);
            ++kept;
        } else {
            dropped += samples[i].size;
            dropped_data += samples[i].size - SAMPLE_HEADER;
        }
    }
    const std::size_t read = samples.empty() ? HEADER : samples.back().at + samples.back().size;
    dropped += patch.size() - read;  // samples past the 64th, never read
    dropped_data += patch.size() - read;
    if (kept == 0) throw std::runtime_error("a patch with no sample kept");
    // At most 64 samples are kept, so the count fits its single byte.
    out[SAMPLES] = static_cast<char>(kept);
    put_little_endian(out, WAVEFORMS, 2, kept);
    const auto less = [&](std::size_t at, unsigned long by) {
        const unsigned long was = little_endian(out, at, 4);
        // Stops at 0, as a stored size smaller than the cut would wrap round to a huge one.
        put_little_endian(out, at, 4, was > by ? was - by : 0);
    };
    // Dropping a sample with 1000 bytes of data takes 1000 off the data size but 1096 off the
    // other two, which count its header as well.
    less(DATA_SIZE, dropped_data);
    less(INSTRUMENT_SIZE, dropped);
    less(LAYER_SIZE, dropped);
    return out;
}

}  // namespace instruments
