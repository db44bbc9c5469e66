// The generated sound effects and tunes, read back through Allegro's own
// loaders and measured: effects audible, short and click-free; tunes that loop
// on a bar line after 30 to 60 s, with melody, harmony, bass and drums, on
// instruments the freepats patch set can play.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "headless.h"
#include "shell/catalogue.h"
#include "shell/platform.h"
#include "tune_facts.h"

namespace {

std::string game_file(const char* stored) { return std::string(GAME_DIR) + "/" + platform_path(stored); }

class AudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_headless_allegro(); }
};

// ---- Effects

using Sample = std::unique_ptr<SAMPLE, decltype(&destroy_sample)>;

// The sample's frames as levels in [-1, 1], whatever format the loader produced.
std::vector<double> levels(const SAMPLE* s) {
    const unsigned long count = s->len * (s->stereo ? 2 : 1);
    std::vector<double> out;
    for (unsigned long i = 0; i < count; ++i) {
        // Allegro keeps samples unsigned: 8-bit around 0x80, 16-bit around 0x8000.
        const double v = s->bits == 8 ? (static_cast<const uint8_t*>(s->data)[i] - 128.0) / 128.0
                                      : (static_cast<const uint16_t*>(s->data)[i] - 32768.0) / 32768.0;
        out.push_back(v);
    }
    return out;
}

double peak(const std::vector<double>& v, std::size_t from, std::size_t to) {
    double largest = 0.0;
    for (std::size_t i = from; i < std::min(to, v.size()); ++i) largest = std::max(largest, std::fabs(v[i]));
    return largest;
}

TEST_F(AudioTest, EveryEffectIsAudibleShorterThanASecondAndStartsAndEndsInSilence) {
    for (const char* stored :
         {path::MOVE_SOUND, path::SHOT_SOUND, path::HIT_SOUND, path::EXPLOSION_SOUND, path::REFUSAL_SOUND}) {
        SCOPED_TRACE(stored);
        Sample sample(load_wav(game_file(stored).c_str()), destroy_sample);
        ASSERT_NE(sample, nullptr);
        ASSERT_GT(sample->freq, 0);
        const double seconds = static_cast<double>(sample->len) / sample->freq;
        EXPECT_GT(seconds, 0.02);
        EXPECT_LT(seconds, 1.0);
        const std::vector<double> v = levels(sample.get());
        EXPECT_GT(peak(v, 0, v.size()), 0.3) << "too quiet to hear over the music";
        // A sample that starts or stops away from zero clicks.
        EXPECT_LT(std::fabs(v.front()), 0.01);
        EXPECT_LT(std::fabs(v.back()), 0.01);
    }
}

TEST_F(AudioTest, ShotIsShortAndRisesSoftly) {
    // Started for every balloon in the air on every frame the button is held
    // (a frame takes a little over its 50 ms rest): a shot that outlasts the
    // frame piles up beyond six copies, a hard-edged one into a buzz of clicks.
    Sample shot(load_wav(game_file(path::SHOT_SOUND).c_str()), destroy_sample);
    ASSERT_NE(shot, nullptr);
    EXPECT_LE(static_cast<double>(shot->len) / shot->freq, 0.05);
    const std::vector<double> v = levels(shot.get());
    const std::size_t twoMs = shot->freq / 500;
    EXPECT_LT(peak(v, 0, twoMs), 0.35 * peak(v, 0, v.size())) << "the first 2 ms must not snap to full level";
}

// ---- Tunes

const char* const TUNES[] = {path::MENU_TUNE, path::PLAY_TUNE, path::END_TUNE};

TEST_F(AudioTest, EveryTuneLoopsOnABarLineAfterThirtyToSixtySeconds) {
    for (const char* stored : TUNES) {
        SCOPED_TRACE(stored);
        const TuneFacts facts = examine_file(game_file(stored));
        ASSERT_GT(facts.divisions, 0);
        EXPECT_GE(facts.seconds, 30.0);
        EXPECT_LE(facts.seconds, 60.0);
        // play_midi(music, 1) restarts at the end of the longest track: off the
        // bar line the loop would stumble.
        EXPECT_EQ(facts.length % (4 * facts.divisions), 0u) << facts.length << " ticks";
        // Sound from the first beat into the last bar: no silent gap at the seam.
        EXPECT_EQ(facts.firstNote, 0u);
        EXPECT_GE(facts.lastNote, facts.length - 4u * facts.divisions);
        EXPECT_EQ(facts.hangingNotes, 0) << "notes held past the end hang over the restart";
    }
}

TEST_F(AudioTest, EveryTuneHasMelodyHarmonyBassAndDrums) {
    for (const char* stored : TUNES) {
        SCOPED_TRACE(stored);
        const TuneFacts facts = examine_file(game_file(stored));
        EXPECT_GE(facts.firstNoteOn.size(), 4u);
        EXPECT_EQ(facts.firstNoteOn.count(9), 1u) << "no drums on General MIDI channel 10";
        EXPECT_GE(facts.drumKeys.size(), 3u) << "a beat needs at least kick, snare and a cymbal or shaker";
        // Without its own program a part plays on whatever piano the synthesiser defaults to.
        for (const auto& [channel, tick] : facts.firstNoteOn) {
            if (channel == 9) continue;
            const auto change = facts.firstProgramChange.find(channel);
            ASSERT_NE(change, facts.firstProgramChange.end()) << "channel " << channel << " has no program";
            EXPECT_LE(change->second, tick) << "channel " << channel << " sounds before its program";
        }
    }
}

TEST_F(AudioTest, TheThreeTunesAreDifferentTunes) {
    std::vector<std::vector<std::pair<uint32_t, int>>> melodies;
    for (const char* stored : TUNES) melodies.push_back(examine_file(game_file(stored)).melody);
    for (std::size_t a = 0; a < melodies.size(); ++a) {
        EXPECT_FALSE(melodies[a].empty()) << TUNES[a];
        for (std::size_t b = a + 1; b < melodies.size(); ++b) EXPECT_NE(melodies[a], melodies[b]);
    }
}

// The programs and drum keys the patch set index names: "drumset 0" / "bank 0"
// headings, each followed by "NUMBER FILE" lines.
struct PatchSet {
    std::set<int> tones, drums;
};

PatchSet read_patch_set(std::istream& in) {
    PatchSet set;
    std::set<int>* section = nullptr;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        std::string second;
        words >> second;
        if (first == "bank")
            section = second == "0" ? &set.tones : nullptr;
        else if (first == "drumset")
            section = second == "0" ? &set.drums : nullptr;
        else if (section && std::isdigit(static_cast<unsigned char>(first[0])))
            section->insert(std::stoi(first));
    }
    return set;
}

TEST_F(AudioTest, EveryInstrumentAndDrumIsInTheFreepatsPatchSet) {
    // The music plays through Allegro's DIGMID with freepats, which lacks some
    // General MIDI instruments: a part on a missing one would fall silent.
    std::ifstream index("/etc/timidity/freepats.cfg");
    if (!index) GTEST_SKIP() << "freepats is not installed";
    const PatchSet freepats = read_patch_set(index);
    ASSERT_FALSE(freepats.tones.empty());
    ASSERT_FALSE(freepats.drums.empty());
    for (const char* stored : TUNES) {
        SCOPED_TRACE(stored);
        const TuneFacts facts = examine_file(game_file(stored));
        for (const auto& [channel, programs] : facts.programs) {
            for (int program : programs)
                EXPECT_EQ(freepats.tones.count(program), 1u) << "program " << program;
        }
        for (int key : facts.drumKeys) EXPECT_EQ(freepats.drums.count(key), 1u) << "drum key " << key;
    }
}

}  // namespace
