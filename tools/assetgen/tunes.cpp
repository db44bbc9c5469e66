// The three tunes, our own, in one bright toy-band sound: the menu's bouncy
// march, the play field's quick chase and a gentle, smiling tune for the end of
// a game and the records. Each is a loop of whole bars that leads back into its start.
#include <string>
#include <vector>

#include "generator.h"
#include "midi_score.h"
#include "shell/catalogue.h"

namespace {

// General MIDI programs and drum keys that the freepats patch set holds, so that every part sounds.
enum Program {
    // Program numbers count from 0, one below the 1 to 128 of printed General MIDI lists, so the
    // flute listed as 74 is 73 here.
    PIANO = 0,
    GLOCKENSPIEL = 9,
    XYLOPHONE = 13,
    NYLON_GUITAR = 24,
    ACOUSTIC_BASS = 32,
    SYNTH_BASS = 38,
    TUBA = 58,
    BRASS = 61,
    FLUTE = 73,
    SQUARE_LEAD = 80,
};
enum Drum {
    // On the drum channel a note's key picks the instrument and not a pitch, so these values stand
    // where a key would, as CRASH does in write_tune.
    KICK = 36,
    SIDE_STICK = 37,
    SNARE = 38,
    CLAP = 39,
    TOM_LOW = 45,
    HAT = 42,
    OPEN_HAT = 46,
    TOM_MID = 47,
    CRASH = 49,
    TOM_HIGH = 50,
    TAMBOURINE = 54,
    WOOD_BLOCK = 76,
    SHAKER = 82,
};

// The chord chart sets the section's length: the melody must last exactly as many steps, and so
// must the counter unless it is empty. Eight chord tokens ask for 8 bars of 16 steps, 128 in all.
// The one-bar patterns and the drum lines have 16 characters, one for each step.
struct Section {
    std::string chords;            // chord chart, one token per bar
    std::string melody;            // lead line over the whole section
    std::string counter;           // second voice over the whole section, empty where it rests
    std::string harmony;           // one-bar pattern
    std::string bass;              // one-bar pattern
    std::vector<DrumLine> groove;  // every bar but the last
    std::vector<DrumLine> fill;    // the last bar, leading into the next section
    bool crash;                    // a cymbal marks the section's first beat
};

// The file name is a bare pointer, so the text it points to must outlive the tune. The sections
// play in the order of the vector, laid end to end.
struct Tune {
    const char* file;
    int beatsPerMinute;
    int melody, counter, harmony, bass;  // programs
    std::vector<Section> sections;
};

// One track per part: its channel, level, place in the stereo field and touch.
struct Part {
    int channel;
    int volume;
    int pan;
    int velocity;
    int low;  // lowest key of the accompaniment octave
};
// Pan 64 is the middle: the counter at 90 and the harmony at 38 stand 26 to either side of it, the
// other parts on it. The lowest key matters to harmony and bass, whose patterns take their notes
// from the chords; melody and counter spell out their own octaves.
constexpr Part MELODY{0, 112, 64, 100, 0};
constexpr Part COUNTER{1, 84, 90, 82, 0};
constexpr Part HARMONY{2, 80, 38, 72, 55};
constexpr Part BASS{3, 104, 64, 96, 36};
constexpr Part DRUMS{DRUM_CHANNEL, 88, 64, 0, 0};

MidiTrack part_track(const Part& part, int program) {
    MidiTrack track;
    // A drum key already names its instrument, so the drum track gets no program and the 0 passed
    // for it is ignored.
    if (part.channel != DRUM_CHANNEL) add_program(track, part.channel, program);
    // Controller 7 is a channel's volume and 10 its pan, both in the range 0 to 127.
    add_controller(track, part.channel, 7, part.volume);
    add_controller(track, part.channel, 10, part.pan);
    return track;
}

// Each part has one track for the whole tune, set up once before any note. Every section then
// appends to the tracks from the same start tick, so a part that rests for a section still comes
// in on time in the next one.
void write_tune(const std::string& gameDir, const Tune& tune) {
    MidiTrack melody = part_track(MELODY, tune.melody);
    MidiTrack counter = part_track(COUNTER, tune.counter);
    MidiTrack harmony = part_track(HARMONY, tune.harmony);
    MidiTrack bass = part_track(BASS, tune.bass);
    MidiTrack drums = part_track(DRUMS, 0);
    uint32_t start = 0;
    for (const Section& section : tune.sections) {
        // There are two chords to a bar, which lets a token such as Dm,G change the harmony in
        // mid-bar. The eight tokens of the menu's verse give 16 halves, hence 8 bars.
        const std::vector<Chord> halves = parse_chords(section.chords);
        const int bars = static_cast<int>(halves.size() / 2);
        const int steps = bars * STEPS_PER_BAR;
        // The call to add_line writes the notes as well as counting their steps, so it must stay
        // even if the check goes. A melody one step short would otherwise leave a gap before the
        // next section, and a longer one would run into it.
        require(add_line(melody, MELODY.channel, start, section.melody, MELODY.velocity) == steps,
                std::string(tune.file) + ": melody and chords differ in length");
        const int counterSteps = add_line(counter, COUNTER.channel, start, section.counter, COUNTER.velocity);
        // An empty counter counts 0 steps and passes as a rest for the whole section; a partly
        // written one does not.
        require(counterSteps == 0 || counterSteps == steps,
                std::string(tune.file) + ": counter and chords differ in length");
        add_pattern(harmony, HARMONY.channel, start, section.harmony, halves, HARMONY.low, HARMONY.velocity);
        add_pattern(bass, BASS.channel, start, section.bass, halves, BASS.low, BASS.velocity);
        // In a section of 8 bars, bars 0 to 6 take the groove and bar 7 the fill. A section of a
        // single bar would have the fill alone.
        for (int bar = 0; bar < bars; ++bar) {
            add_drums(drums, start + bar * BAR, bar + 1 < bars ? section.groove : section.fill);
        }
        // The cymbal is added apart from the groove, which repeats and would strike it in every
        // bar.
        if (section.crash) add_note(drums, DRUM_CHANNEL, start, STEP, CRASH, 100);
        start += bars * BAR;
    }
    // By now the start tick has become the length of the whole tune. The notes alone would not
    // give it: the menu's melody, for one, ends with half a bar of rest that belongs to the loop.
    write_midi(gameDir, tune.file, TICKS_PER_QUARTER, tune.beatsPerMinute,
               {melody, counter, harmony, bass, drums}, start);
}

// Menu: C major, an oom-pah tuba under piano off-beats, a xylophone tune.
Tune menu_tune() {
    const std::vector<DrumLine> groove = {
        {KICK, "x.......x......."}, {SNARE, "....x.......x..."}, {HAT, "x.o.x.o.x.o.x.o."}};
    // The groove again with a wood block on steps 6 and 14, just before the snare-free beats at 8
    // and the next bar's 0; the bridge and the reprise use it.
    const std::vector<DrumLine> blocks = {{KICK, "x.......x......."},
                                          {SNARE, "....x.......x..."},
                                          {HAT, "x.o.x.o.x.o.x.o."},
                                          {WOOD_BLOCK, "......o.......o."}};
    // The hat stops after step 6 to leave the second half to the toms, high on 8 and 10, middle on
    // 10 and 12, before the snare closes on 14.
    const std::vector<DrumLine> fill = {{KICK, "x.......x......."},
                                        {SNARE, "....x.......o.x."},
                                        {TOM_HIGH, "........x.o....."},
                                        {TOM_MID, "..........x.o..."},
                                        {HAT, "x.o.x.o........."}};
    const std::string oomPah = "1---....5---....";
    // The chords fall on steps 2, 6, 10 and 14, clear of the tuba's notes, which start on 0 and 8.
    const std::string offBeats = "..c-..c-..c-..c-";
    // Three bars, 48 steps, shared by the verse and the reprise, each of which adds five bars of
    // its own to reach 128. The space at the end keeps the last note apart from the first one
    // appended.
    const std::string opening =
        "G4:2 C5:2 E5:2 G5:4 E5:2 C5:2 D5:2 "
        "E5:4 C5:2 A4:2 r:2 A4:2 C5:2 E5:2 "
        "F5:3 E5:1 D5:2 C5:2 A4:4 C5:2 F5:2 ";
    // The last bar settles on C5, rests two steps and then climbs from G4 to D5, a run-up to the
    // bridge.
    const Section verse{"C Am F G C Am Dm,G C",
                        opening +
                            "G5:6 F5:2 E5:2 D5:2 B4:4 "
                            "G4:2 C5:2 E5:2 G5:4 A5:2 G5:2 E5:2 "
                            "C6:4 B5:2 A5:2 E5:4 r:4 "
                            "F5:2 E5:2 D5:2 F5:2 B4:2 D5:2 G5:4 "
                            "C5:6 r:2 G4:2 A4:2 B4:2 D5:2",
                        "",
                        offBeats,
                        oomPah,
                        groove,
                        fill,
                        true};
    // The counter holds one long chord note under each harmony, such as C5 over F and B4 over G,
    // and splits into 8 and 8 where the chart has F,G. The closing G7 pulls back to the C that
    // opens the reprise.
    const Section bridge{"F G Em Am Dm G F,G G7",
                         "A5:4 G5:2 F5:2 C5:4 F5:2 G5:2 "
                         "A5:2 G5:2 D5:4 B4:4 D5:2 G5:2 "
                         "B5:4 G5:2 E5:2 B4:4 E5:2 G5:2 "
                         "A5:8 r:4 E5:2 G5:2 "
                         "F5:4 A5:2 F5:2 D5:4 F5:2 A5:2 "
                         "G5:3 F5:1 E5:2 D5:2 B4:4 r:4 "
                         "A4:2 C5:2 F5:4 B4:2 D5:2 G5:4 "
                         "F5:2 E5:2 D5:2 B4:2 G4:8",
                         "C5:16 B4:16 B4:16 C5:16 A4:16 B4:16 A4:8 B4:8 B4:16",
                         "c-------c---c-..",
                         "1-----5-1---5---",
                         blocks,
                         fill,
                         true};
    // Melody and counter both rest for the last 8 steps, while the fill and the accompaniment
    // carry the loop back to the verse.
    const Section reprise{"C Am F G C Em,Am Dm,G C",
                          opening +
                              "G5:6 A5:2 B5:2 A5:2 G5:4 "
                              "E5:2 G5:2 C6:4 B5:2 A5:2 G5:4 "
                              "G5:2 E5:2 B4:4 C5:2 E5:2 A5:4 "
                              "F5:2 A5:2 D6:4 B5:2 G5:2 D5:4 "
                              "C5:2 E5:2 G5:2 C6:2 r:8",
                          "E5:16 E5:16 C5:16 D5:16 E5:16 E5:8 C5:8 A4:8 B4:8 C5:8 r:8",
                          offBeats,
                          oomPah,
                          blocks,
                          fill,
                          true};
    // The four programs go in the order melody, counter, harmony, bass. They are plain ints in
    // Tune, so a swapped pair would still build and only sound wrong.
    return Tune{path::MENU_TUNE, 116, XYLOPHONE, FLUTE, PIANO, TUBA, {verse, bridge, reprise}};
}

// Play: a quick chase in D, square-wave lead over brass stabs and a driving synth bass.
Tune play_tune() {
    const std::vector<DrumLine> drive = {
        {KICK, "x.....x.x.....x."}, {SNARE, "....x.......x..."}, {HAT, "x.o.x.o.x.o.x.o."}};
    // Closed hats on 0, 4, 8 and 12 alternate with open ones on 2, 6, 10 and 14, so the two never
    // strike together. The clap doubles the snare.
    const std::vector<DrumLine> lift = {{KICK, "x.......x.x....."},
                                        {SNARE, "....x.......x..."},
                                        {CLAP, "....o.......o..."},
                                        {HAT, "x...x...x...x..."},
                                        {OPEN_HAT, "..o...o...o...o."}};
    const std::vector<DrumLine> light = {{KICK, "x.........x....."},
                                         {SIDE_STICK, "....x.......x..."},
                                         {HAT, "x.o.x.o.x.o.x.o."},
                                         {TAMBOURINE, "..o...o...o...o."}};
    // From step 8 the roll has a hit on every step: four on the snare, then high, middle and twice
    // low tom on 12 to 15.
    const std::vector<DrumLine> fill = {{KICK, "x.....x.x......."},     {SNARE, "....x...xoxo...."},
                                        {TOM_HIGH, "............x..."}, {TOM_MID, ".............x.."},
                                        {TOM_LOW, "..............xx"},  {HAT, "x.o.x.o........."}};
    const std::string theme =
        "D5:2 r:1 D5:1 F#5:2 A5:2 r:2 A5:2 F#5:2 A5:2 "
        "B5:2 A5:2 F#5:2 D5:2 E5:4 F#5:4 "
        "G5:2 r:1 G5:1 E5:2 C5:2 r:2 E5:2 G5:2 C6:2 "
        "B5:4 A5:2 G5:2 D5:6 r:2 "
        "D5:2 r:1 D5:1 F#5:2 A5:2 r:2 D6:2 C#6:2 A5:2 "
        "B5:2 A5:2 F#5:2 A5:2 F#5:2 E5:2 D5:4 "
        "F5:2 D5:2 Bb4:2 D5:2 E5:2 G5:2 C6:4 "
        "D6:6 r:2 A5:2 F#5:2 E5:2 A4:2";
    const std::string themeChords = "D D C G D D Bb,C D";
    // The brass strikes on steps 0, 6 and 10 against a bass that plays on every second step, which
    // keeps the chase moving between the stabs.
    const std::string stabs = "c-....c-..c-....";
    const std::string run = "1.1.8.1.1.1.5.8.";
    // One bar of counter for a D chord, its notes on steps 2, 6, 10 and 14. It fits only the bars
    // where the theme's chart has D; theme2 writes out the C, G and Bb,C bars with notes of those
    // chords.
    const std::string sparkleD = "r:2 F#6:2 r:2 A6:2 r:2 F#6:2 r:2 A6:2 ";
    // The theme is first heard without a counter, so that its return in theme2 has something to
    // add.
    const Section theme1{themeChords, theme, "", stabs, run, drive, fill, true};
    // The chart ends on A, which leads back to the D of the returning theme.
    const Section climb{"G A F#m Bm G A Bm,A G,A",
                        "B5:4 D6:4 B5:2 A5:2 G5:4 "
                        "A5:4 C#6:4 E6:4 C#6:4 "
                        "F#5:2 A5:2 C#6:4 A5:2 F#5:2 C#5:4 "
                        "D5:4 F#5:2 B5:2 B5:8 "
                        "G5:2 A5:2 B5:2 D6:2 G6:4 D6:4 "
                        "E6:2 C#6:2 A5:2 C#6:2 E6:4 A5:4 "
                        "F#5:2 B5:2 D6:4 E6:2 C#6:2 A5:4 "
                        "G5:2 B5:2 D6:4 A5:2 C#6:2 E6:4",
                        "",
                        "c---....c---....",
                        "1-1-1-1-5-5-8-5-",
                        lift,
                        fill,
                        true};
    const Section theme2{themeChords,
                         theme,
                         sparkleD + sparkleD + "r:2 E6:2 r:2 G6:2 r:2 E6:2 r:2 G6:2 " +
                             "r:2 D6:2 r:2 G6:2 r:2 D6:2 r:2 B6:2 " + sparkleD + sparkleD +
                             "r:2 D6:2 r:2 F6:2 r:2 E6:2 r:2 G6:2 F#6:4 A6:4 D6:8",
                         stabs,
                         run,
                         drive,
                         fill,
                         true};
    // No cymbal here, as the section drops to lighter drums. Its last bar falls from C#6 to A4
    // over A7, which leads the loop back to the theme's opening D.
    const Section breather{"Em A D Bm Em A G A7",
                           "E5:6 G5:2 B5:4 A5:2 G5:2 "
                           "A5:6 E5:2 C#5:4 E5:4 "
                           "F#5:6 A5:2 D6:4 C#6:2 B5:2 "
                           "B5:8 A5:4 F#5:4 "
                           "G5:4 F#5:2 E5:2 B5:4 G5:4 "
                           "A5:4 G5:2 F#5:2 E5:4 C#5:4 "
                           "D5:2 E5:2 G5:2 B5:2 D6:4 B5:4 "
                           "C#6:2 B5:2 A5:2 G5:2 E5:2 C#5:2 A4:4",
                           "",
                           "c-------c-------",
                           "1-------5---1---",
                           light,
                           fill,
                           false};
    return Tune{path::PLAY_TUNE,
                152,
                SQUARE_LEAD,
                GLOCKENSPIEL,
                BRASS,
                SYNTH_BASS,
                {theme1, climb, theme2, breather}};
}

// End of a game and the records: an unhurried, smiling tune in F, flute over picked guitar.
Tune end_tune() {
    const std::vector<DrumLine> soft = {
        {KICK, "x.......x......."}, {SIDE_STICK, "....x.......x..."}, {SHAKER, "o.o.o.o.o.o.o.o."}};
    const std::vector<DrumLine> fuller = {{KICK, "x.....x.x......."},
                                          {SIDE_STICK, "....x.......x..."},
                                          {SHAKER, "o.o.o.o.o.o.o.o."},
                                          {TAMBOURINE, "....o.......o..."}};
    // The backbeat's second stroke moves from step 12 to 14, making room for the toms on 8, 10 and
    // 12.
    const std::vector<DrumLine> fill = {{KICK, "x.......x......."},
                                        {SIDE_STICK, "....x.........x."},
                                        {TOM_MID, "........o.o....."},
                                        {TOM_LOW, "............o..."},
                                        {SHAKER, "o.o.o.o........."}};
    const std::string picking = "1-5-8-5-3-5-8-5-";
    const Section song{"F C Dm Bb F C Bb,C F",
                       "C5:4 F5:4 A5:6 G5:2 "
                       "G5:4 E5:4 C5:8 "
                       "D5:4 F5:4 A5:4 C6:4 "
                       "Bb5:6 A5:2 F5:8 "
                       "C5:4 F5:4 A5:4 C6:4 "
                       "E6:4 D6:2 C6:2 G5:8 "
                       "F5:2 G5:2 Bb5:4 A5:2 G5:2 E5:4 "
                       "F5:12 r:4",
                       "",
                       picking,
                       "1-------5---1---",
                       soft,
                       fill,
                       true};
    // The counter answers on steps 4 and 12, resting on the strong beats between, until a held G6
    // in the last bar. The final C chord leads back to the F that opens the song.
    const Section answer{"Bb C Am Dm Bb C Gm,C C",
                         "D6:4 C6:2 Bb5:2 F5:8 "
                         "E5:4 G5:4 C6:8 "
                         "C6:4 A5:2 E5:2 A5:8 "
                         "F5:4 A5:4 D6:8 "
                         "D6:6 C6:2 Bb5:4 F5:4 "
                         "G5:6 A5:2 Bb5:4 C6:4 "
                         "Bb5:4 G5:4 E5:4 G5:4 "
                         "C6:8 Bb5:4 G5:4",
                         "r:4 F6:4 r:4 D6:4 r:4 G6:4 r:4 E6:4 r:4 E6:4 r:4 C6:4 r:4 A6:4 r:4 F6:4 "
                         "r:4 F6:4 r:4 D6:4 r:4 G6:4 r:4 E6:4 r:4 D6:4 r:4 E6:4 G6:8 r:8",
                         picking,
                         "1-----5-8---5---",
                         fuller,
                         fill,
                         true};
    return Tune{path::END_TUNE, 96, FLUTE, GLOCKENSPIEL, NYLON_GUITAR, ACOUSTIC_BASS, {song, answer}};
}

}  // namespace

void write_tunes(const std::string& gameDir) {
    // The list builds all three tunes before the first is written. A length check that fails in a
    // later tune comes after the earlier files are already out.
    for (const Tune& tune : {menu_tune(), play_tune(), end_tune()}) write_tune(gameDir, tune);
}
