// The web page's instruments (tools/instruments), made from a small patch set
// and tunes of the test's own: each patch keeps the samples Allegro's
// synthesiser sounds for the tunes' notes, picked by the note's pitch against
// each sample's range, and nothing else.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as stored. A missing file gives an empty string rather than an
// error, so the caller's comparison is what fails.
std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is flushed before the check because a failed write may otherwise show only when the
// destructor closes the file, too late to report. ASSERT_TRUE needs a void function and leaves
// only this helper, not the test that called it.
void write_file(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.flush()) << file;
}

// Lowest byte first, and bytes above the count are dropped. The shift binds tighter than the mask,
// so little(44100, 2), 0xAC44, gives 0x44 then 0xAC.
std::string little(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> 8 * i & 0xff);
    return out;
}

// The inverse of little, from the highest byte down. The cast stops a byte of 0x80 or more from
// being sign-extended, and at() throws on a patch that is too short instead of reading past it.
std::uint32_t read_little(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// Pitches in millihertz, as the synthesiser tables them.
constexpr std::uint32_t NOTE_24 = 32703, NOTE_48 = 130812, NOTE_60 = 261625, NOTE_69 = 440000, NOTE_72 = 523251;

// A sample: the range of pitches it plays and its data, one letter repeated.
struct Sample {
    // Both in millihertz, on the scale of the NOTE_ constants, so a note belongs to the sample
    // whose range holds its constant.
    std::uint32_t low, high;
    char letter;
};

// A header of 96 bytes (8 + 12 + 14 + 21 + 41, one sum for each line below) and then 10 bytes of
// data. letters relies on this layout: the length at offset 8 and the first data byte at offset
// 96.
std::string sample_bytes(const Sample& s) {
    const std::string data(10, s.letter);
    std::string out = "sample" + std::string(2, '\0');                      // name, fractions
    out += little(data.size(), 4) + little(0, 4) + little(data.size(), 4);  // length, loop
    out += little(44100, 2) + little(s.low, 4) + little(s.high, 4) + little(NOTE_60, 4);
    out += little(0, 2) + std::string(1, '\7') + std::string(12, '\77') + std::string(6, '\0');
    out += std::string(1, '\0') + little(60, 2) + little(1024, 2) + std::string(36, '\0');
    return out + data;
}

// A Gravis patch file with one instrument and one layer of these samples.
std::string patch(const std::vector<Sample>& samples) {
    // The headers before the body take 239 bytes: 129 for the file, 63 for the instrument and 47
    // for the layer. The instrument's size counts its own header and the layer's, hence body +
    // 110. Four samples make a body of 4 * 106 = 424 bytes, so the layer says 424 and the
    // instrument 534. String literals with zero bytes inside are given their length, or they would
    // end at the first zero.
    std::string body;
    for (const Sample& s : samples) body += sample_bytes(s);
    const auto n = static_cast<std::uint32_t>(samples.size());
    std::string out = std::string("GF1PATCH110\0ID#000002\0", 22) + std::string(60, '\0');
    out += std::string("\1\16\0", 3) + little(n, 2) + little(127, 2) + little(10 * n, 4) + std::string(36, '\0');
    out += little(0, 2) + std::string(16, '\0') + little(body.size() + 110, 4) + "\1" + std::string(40, '\0');
    out += std::string(2, '\0') + little(body.size(), 4) + static_cast<char>(n) + std::string(40, '\0');
    return out + body;
}

// The letters of a patch's samples, in order.
std::string letters(const std::string& patch) {
    std::string found;
    // Where the first sample starts in what patch builds; the layer's sample count is the byte at
    // 198.
    std::size_t at = 239;
    for (int i = 0; i < static_cast<unsigned char>(patch.at(198)); ++i) {
        const std::uint32_t length = read_little(patch, at + 8, 4);
        found += patch.at(at + 96);
        // Steps over one header and its data by the length the sample itself states, so a wrong
        // length shows as a wrong letter, an exception from at() or a bad end position.
        at += 96 + length;
    }
    EXPECT_EQ(at, patch.size()) << "the samples do not fill the patch";
    return found;
}

// Four samples side by side, each holding one of the tunes' notes: A for 48,
// B for 60, C for 69, D for 72.
const std::vector<Sample> FOUR = {
    {100000, 200000, 'A'}, {200001, 300000, 'B'}, {300001, 500000, 'C'}, {500001, 900000, 'D'}};

// A track of events at the given ticks: {tick, bytes}.
struct Event {
    // Counted from the start of the track, not from the event before. Events must be listed in
    // rising order, as the difference taken in track is unsigned.
    unsigned tick;
    std::string bytes;
};

// Writes each event after its delta time, the ticks since the last one, in MIDI's seven-bit
// groups. One or two bytes are enough for deltas below 0x4000: 96 is the single byte 0x60, while
// 200 becomes 0x81 0x48.
std::string track(const std::vector<Event>& events) {
    std::string body;
    unsigned now = 0;
    for (const Event& e : events) {
        const unsigned delta = e.tick - now;
        now = e.tick;
        if (delta >= 0x80) body += static_cast<char>(0x80 | delta >> 7);
        body += static_cast<char>(delta & 0x7f);
        body += e.bytes;
    }
    // The end-of-track event with a delta of zero. It is part of the body, so the length that
    // follows MTrk counts it; that length is big-endian, unlike the numbers in a patch.
    body += std::string("\0\xff\x2f\0", 4);
    return "MTrk" + std::string{static_cast<char>(body.size() >> 24), static_cast<char>(body.size() >> 16),
                                static_cast<char>(body.size() >> 8), static_cast<char>(body.size())} + body;
}

// A format 1 file, whose tracks play together, at 96 ticks to the quarter note. The track count is
// written in one byte after a zero, so up to 255 tracks fit.
std::string tune(const std::vector<std::vector<Event>>& tracks) {
    std::string out = std::string("MThd\0\0\0\6\0\1\0", 11) + static_cast<char>(tracks.size()) + std::string("\0\x60", 2);
    for (const auto& t : tracks) out += track(t);
    return out;
}

// The number counts from 0 as MIDI does, while the set's index counts from 1: program 24 is the
// line "25 Tone/guitar.pat".
std::string program(int channel, int number) { return {static_cast<char>(0xc0 | channel), static_cast<char>(number)}; }
std::string note_on(int channel, int note, int velocity = 100) {
    return {static_cast<char>(0x90 | channel), static_cast<char>(note), static_cast<char>(velocity)};
}
// The bend's high byte is 0x50 where 0x40 is the centre, so the channel really is bent.
std::string bend(int channel) { return {static_cast<char>(0xe0 | channel), 0, 0x50}; }

// Each test gets a new folder with a patch set of its own. Piano, guitar, steel and kick hold the
// same four samples, so a difference in what is kept comes from the notes and not from the
// patches.
class Instruments : public testing::Test {
protected:
    Instruments() {
        char name[] = "/tmp/instruments-test-XXXXXX";
        root_ = mkdtemp(name);
        write_file(root_ / "set/default.cfg",
                   "# the test's own set\n1 Tone/piano.pat\n25 Tone/guitar.pat\n26 Tone/steel.pat\n"
                   "33 Tone/bass.pat\n129 begin_multipatch\n36 Drum/kick.pat\nend_multipatch\n");
        for (const char* file : {"Tone/piano.pat", "Tone/guitar.pat", "Tone/steel.pat", "Drum/kick.pat"}) {
            write_file(root_ / "set" / file, patch(FOUR));
        }
        // Its only range lies far above the note 24 the bass is given later, 32703 against 600000,
        // so the sample cannot be kept by a pitch match.
        write_file(root_ / "set/Tone/bass.pat", patch({{600000, 700000, 'S'}}));
    }
    ~Instruments() override { fs::remove_all(root_); }

    // The tool run on these tunes; its exit status.
    int pick(const std::vector<std::string>& tunes) {
        // The tunes are named 0.mid, 1.mid and so on in a folder of their own, and the output goes
        // beside it, so the tool finds only tunes there.
        fs::create_directories(root_ / "tunes");
        for (std::size_t i = 0; i < tunes.size(); ++i) write_file(root_ / "tunes" / (std::to_string(i) + ".mid"), tunes[i]);
        const std::string command = "'" INSTRUMENTS "' '" + (root_ / "set/default.cfg").string() + "' '" +
                                    (root_ / "out").string() + "' '" + (root_ / "tunes").string() + "'";
        const int status = std::system(command.c_str());
        // The status of system is in wait form and must be unpacked. A run that did not exit gives
        // -1, which matches neither expected status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string kept(const char* file) const {
        // A patch left out and a patch with the wrong samples read differently in a failure, since
        // no list of letters looks like the text for a missing file.
        const fs::path path = root_ / "out" / file;
        return fs::exists(path) ? letters(read_file(path)) : "(not shipped)";
    }

    fs::path root_;
};

struct Case {
    const char* name;
    std::vector<std::vector<Event>> tracks;
    const char* piano;  // the samples kept of each patch
    const char* guitar;
    const char* steel;
    const char* kick;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class InstrumentCases : public Instruments, public testing::WithParamInterface<Case> {};

// All four patches are checked for each tune, so a sample kept in a patch the tune never plays
// fails as well as one that is lost.
TEST_P(InstrumentCases, KeepTheSamplesTheNotesSound) {
    ASSERT_EQ(pick({tune(GetParam().tracks)}), 0);
    EXPECT_EQ(kept("Tone/piano.pat"), GetParam().piano);
    EXPECT_EQ(kept("Tone/guitar.pat"), GetParam().guitar);
    EXPECT_EQ(kept("Tone/steel.pat"), GetParam().steel);
    EXPECT_EQ(kept("Drum/kick.pat"), GetParam().kick);
}

// In the first case program 24 is the guitar, and notes 60 and 69 are 261625 and 440000
// millihertz, inside the ranges of B and C. The drum case strikes key 36, which picks the kick
// patch, yet keeps B because the pitch looked up is that of note 60.
INSTANTIATE_TEST_SUITE_P(
    Tunes, InstrumentCases,
    testing::Values(
        // The piano is always loaded; sounding nothing, it keeps its first sample.
        Case{"TwoNotesTwoSamples", {{{0, program(0, 24)}, {0, note_on(0, 60)}, {96, note_on(0, 69)}}},
             "A", "BC", "(not shipped)", "(not shipped)"},
        Case{"ANoteBelowEveryRangeTakesTheNearest", {{{0, program(0, 24)}, {0, note_on(0, 24)}}},
             "A", "A", "(not shipped)", "(not shipped)"},
        Case{"ChannelsStartOnThePiano", {{{0, note_on(1, 72)}, {0, note_on(1, 48)}}},
             "AD", "(not shipped)", "(not shipped)", "(not shipped)"},
        Case{"EachNoteOnTheProgramOfItsMoment",
             {{{0, program(0, 24)}, {10, note_on(0, 60)}, {20, program(0, 25)}, {30, note_on(0, 72)}}},
             "A", "B", "D", "(not shipped)"},
        Case{"AProgramSetInAnotherTrackAtTheSameTick",
             {{{0, program(2, 25)}}, {{0, note_on(2, 69)}}},
             "A", "(not shipped)", "C", "(not shipped)"},
        Case{"ANoteOnAtNoVolumeIsANoteOff", {{{0, program(0, 24)}, {0, note_on(0, 48)}, {10, note_on(0, 72, 0)}}},
             "A", "A", "(not shipped)", "(not shipped)"},
        Case{"DrumsPlayAtNoteSixty", {{{0, note_on(9, 36)}}}, "A", "(not shipped)", "(not shipped)", "B"},
        Case{"APitchBendKeepsEverySample", {{{0, program(3, 24)}, {0, bend(3)}, {0, note_on(3, 60)}}},
             "A", "ABCD", "(not shipped)", "(not shipped)"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A patch of one sample sounds it for every note; the index names only the
// patches shipped; the patch's counts and sizes tell its new length.
TEST_F(Instruments, OneSampleStaysAndTheIndexAndHeadersFollow) {
    ASSERT_EQ(pick({tune({{{0, program(0, 32)}, {0, note_on(0, 24)}}}),
                    tune({{{0, program(0, 24)}, {0, note_on(0, 60)}}})}),
              0);
    EXPECT_EQ(kept("Tone/bass.pat"), "S");
    // The steel and kick lines go because no tune plays them. The comment and the two lines of the
    // drum block stay, even with the block empty.
    EXPECT_EQ(read_file(root_ / "out/default.cfg"),
              "# the test's own set\n1 Tone/piano.pat\n25 Tone/guitar.pat\n33 Tone/bass.pat\n129 begin_multipatch\n"
              "end_multipatch\n");
    const std::string guitar = read_file(root_ / "out/Tone/guitar.pat");
    EXPECT_EQ(guitar, patch({FOUR[1]})) << "a patch of its one kept sample, as made whole";
}

TEST_F(Instruments, APatchWhoseSamplesDoNotFillItStopsTheBuild) {
    // Five bytes beyond what the headers account for. The tune plays the guitar, so the tool has
    // to read this patch.
    write_file(root_ / "set/Tone/guitar.pat", patch(FOUR) + "extra");
    EXPECT_EQ(pick({tune({{{0, program(0, 24)}, {0, note_on(0, 60)}}})}), 1);
}

}  // namespace
