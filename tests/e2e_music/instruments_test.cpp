// The instruments the synthesiser loads for the tunes, seen in the files the
// real game opens: for every program a tune's events ask for, freepats'
// instrument of that General MIDI program (Tone_000/NNN_..., NNN the
// program), for every drum key a tune strikes, freepats' drum of that key
// (Drum_000/NNN_...), and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "harness.h"
#include "headless.h"
#include "recording.h"
#include "three_tunes.h"
#include "tune_facts.h"

namespace fs = std::filesystem;

namespace {

// How freepats' file of a program or drum key starts: "Tone_000/013".
std::string numbered(const char* folder, int number) {
    char name[16];
    std::snprintf(name, sizeof name, "%s/%03d", folder, number);
    return name;
}

std::string listed(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Instrument (as numbered() names it) -> the tunes of `sounds` that ask for it.
std::map<std::string, std::set<std::string>> asked_for(const std::string& sounds) {
    // Allegro loads the piano for every tune, whatever it asks for.
    std::map<std::string, std::set<std::string>> asked{{numbered("Tone_000", 0), {"Allegro, for every tune"}}};
    for (const fs::directory_entry& file : fs::directory_iterator(sounds)) {
        if (file.path().extension() != ".mid") continue;
        const std::string tune = file.path().filename().string();
        const TuneFacts facts = examine_file(file.path().string());
        for (const auto& [channel, programs] : facts.programs) {
            for (int program : programs) asked[numbered("Tone_000", program)].insert(tune);
        }
        for (int key : facts.drumKeys) asked[numbered("Drum_000", key)].insert(tune);
    }
    return asked;
}

TEST(Instruments, EveryProgramAndDrumOfTheTunesLoadsFreepatsInstrumentOfThatNumber) {
    start_headless_allegro();
    const music::Recording output;
    e2e::GameDir dir;
    e2e::Session game(dir, music::three_tunes_options(output));
    ASSERT_TRUE(music::through_the_three_tunes(game));

    const auto asked = asked_for(dir.path("sounds"));
    ASSERT_GT(asked.size(), 10u) << "the tunes ask for hardly any instrument";
    // The instrument files opened, by the same name, wherever they were opened from.
    std::map<std::string, fs::path> loaded;
    for (const fs::path file : game.openedFiles()) {
        const std::string folder = file.parent_path().filename().string();
        if (folder == "Tone_000" || folder == "Drum_000") {
            loaded[folder + "/" + file.filename().string().substr(0, 3)] = file;
        }
    }

    for (const auto& [instrument, tunes] : asked) {
        const auto found = loaded.find(instrument);
        if (found == loaded.end()) {
            ADD_FAILURE() << "no " << instrument << "_*.pat opened, asked for by " << listed(tunes);
            continue;
        }
        const fs::path& file = found->second;
        ASSERT_TRUE(fs::is_regular_file(file)) << file << " is not there";
        // freepats' own file, through the patch folder's link.
        EXPECT_EQ(fs::canonical(file), fs::path(FREEPATS_DIR) / file.parent_path().filename() / file.filename());
    }
    for (const auto& [instrument, file] : loaded) {
        if (!asked.count(instrument)) ADD_FAILURE() << file << " opened, which no tune asks for";
    }
}

}  // namespace
