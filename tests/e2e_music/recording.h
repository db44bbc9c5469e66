// What the game plays, as a player would hear it: a private ALSA configuration
// sends the default output into a WAV file. ALSA's null device takes samples
// faster than real time, so the file's length is no clock; instead a test marks
// how far the recording has got at the moments it cares about, and judges the
// stretches between marks.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace music {

class Recording {
public:
    Recording();  // a fresh temporary folder holding the configuration; nothing recorded yet
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // Environment that points a process's ALSA default output at the recording.
    std::vector<std::pair<std::string, std::string>> env() const;

    // How far the recording has got, in sample frames (0 before the file exists).
    std::size_t mark() const;

    // The loudest 50 ms window between two marks, as the mean absolute deviation
    // of the samples from the window's own mean (0 for exact silence; full scale
    // is 32768).
    double loudest(std::size_t from, std::size_t to) const;

private:
    std::string folder_;
    std::string file_;
};

// Louder than this over 50 ms is sound; the mixer's silence is exactly flat.
inline constexpr double AUDIBLE = 50.0;

// Sample frames in a second of the recording.
inline constexpr std::size_t FRAMES_PER_SECOND = 44100;

}  // namespace music
