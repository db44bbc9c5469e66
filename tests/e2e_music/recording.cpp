/*
 * Builds a temporary folder whose ALSA configuration copies a process's sound into a WAV file,
 * then measures that file. The constructor writes the configuration and env() hands its path to
 * the process. Each query reads the file afresh, so results follow a recording that is still
 * growing. Positions are sample frames counted after the header, and the folder goes with the
 * object.
 */
#include "recording.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace music {
namespace {

// The null device drops what it is given, the file plugin keeps a copy, and the
// plug layer turns whatever the game chooses into 16-bit signed stereo.
constexpr int CHANNELS = 2;
constexpr int RATE = FRAMES_PER_SECOND;
constexpr std::size_t HEADER = 44;  // ALSA writes the canonical RIFF header
constexpr std::size_t FRAME = CHANNELS * 2;

std::string configuration(const std::string& file) {
    // The "!" replaces ALSA's own default definition instead of merging into it.
    return "pcm.!default {\n"
           "    type plug\n"
           "    slave {\n"
           "        pcm {\n"
           "            type file\n"
           "            slave.pcm { type null }\n"
           "            file \"" +
           file +
           "\"\n"
           "            format \"wav\"\n"
           "        }\n"
           "        format S16_LE\n"
           "        channels " +
           std::to_string(CHANNELS) +
           "\n"
           "        rate " +
           std::to_string(RATE) +
           "\n"
           "    }\n"
           "}\n";
}

}  // namespace

Recording::Recording() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tiro-music-XXXXXX";
    // mkdtemp overwrites the X's in place, so pattern then holds the real folder name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the recording");
    folder_ = pattern;
    file_ = folder_ + "/output.wav";
    std::ofstream(folder_ + "/alsa.conf") << configuration(file_);
}

Recording::~Recording() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::vector<std::pair<std::string, std::string>> Recording::env() const {
    return {{"ALSA_CONFIG_PATH", folder_ + "/alsa.conf"}};
}

std::size_t Recording::mark() const {
    std::error_code missing;
    const auto bytes = fs::file_size(file_, missing);
    // Rounds down to whole frames: 176,444 bytes give (176,444 - 44) / 4 = 44,100, one second.
    return missing || bytes < HEADER ? 0 : (bytes - HEADER) / FRAME;
}

double Recording::loudest(std::size_t from, std::size_t to) const {
    std::ifstream in(file_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t frames = bytes.size() < HEADER ? 0 : (bytes.size() - HEADER) / FRAME;
    // Clamped to the frames on disk; an empty stretch skips the loop and gives 0.
    to = std::min(to, frames);
    const std::size_t window = RATE / 20;
    double loudest = 0;
    for (std::size_t start = from; start < to; start += window) {
        // The last window may be shorter than 2205 frames and is averaged over its own samples.
        const std::size_t count = std::min(window, to - start) * CHANNELS;
        std::vector<std::int16_t> samples(count);
        std::memcpy(samples.data(), bytes.data() + HEADER + start * FRAME, count * 2);
        double mean = 0;
        for (auto s : samples) mean += s;
        mean /= count;
        double deviation = 0;
        // A constant offset counts as silence: samples all at 300 give 0, while 200 and 400 in
        // turn give 100.
        for (auto s : samples) deviation += std::abs(s - mean);
        loudest = std::max(loudest, deviation / count);
    }
    return loudest;
}

}  // namespace music
