// What a player hears: the game's sound output recorded through a private ALSA
// configuration, judged by loudness against silence, with the tunes and sounds
// the game started read from its sound log.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "expected.h"
#include "harness.h"
#include "recording.h"
#include "window.h"

using e2e::Millis;
using music::AUDIBLE;

namespace {

bool at_new_game(const e2e::Image& image) { return box_entry(image) == expected::NEW_GAME; }

e2e::Options recordedInto(const music::Recording& recording) {
    e2e::Options options;
    options.env = recording.env();
    return options;
}

// How often the game has started the tune or sound loaded from `file`.
int started(const e2e::Session& game, const std::string& file) {
    const auto calls = game.soundCalls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const e2e::SoundCall& c) {
        return c.kind != e2e::SoundCall::STOP && c.file == file;
    }));
}

// Waits for sound in the recording from `from` on.
e2e::Seen sounds(e2e::Session& game, const music::Recording& recording, std::size_t from,
                 const std::string& what) {
    return game.awaitThat(what, [&] { return recording.loudest(from, recording.mark()) > AUDIBLE; });
}

// A quarter of a second of output past `mark`: whatever the mixer still held
// from before is written by then.
std::size_t after_the_mixer(std::size_t mark) { return mark + music::FRAMES_PER_SECOND / 4; }

void waitForTheMenu(e2e::Session& game) {
    ASSERT_TRUE(game.waitForWindow()) << game.stderrText();
    ASSERT_TRUE(game.awaitScreen("the menu with the box at New game", at_new_game));
    ASSERT_TRUE(
        game.awaitThat("the menu tune to start", [&] { return started(game, "sounds/z-velmora.mid"); }));
}

void startANewGame(e2e::Session& game) {
    ASSERT_TRUE(game.pressUntil(XK_Return, [&] { return started(game, "sounds/knowyourenemy.mid") > 0; }))
        << "Enter on New game started no play tune";
}

TEST(Music, MenuAndPlayTunesSoundThroughTheSynthesiser) {
    music::Recording sound;
    e2e::GameDir dir;
    e2e::Session game(dir, recordedInto(sound));
    ASSERT_NO_FATAL_FAILURE(waitForTheMenu(game));
    ASSERT_TRUE(sounds(game, sound, 0, "the menu tune to sound"));

    ASSERT_NO_FATAL_FAILURE(startANewGame(game));
    ASSERT_TRUE(sounds(game, sound, after_the_mixer(sound.mark()), "the play tune to sound"));
}

// With freepats gone the patch folder's index names instruments its links no
// longer lead to: the tunes are silent, the game runs on, and its effects
// stand out against silence.
TEST(Music, EffectsSoundWhenFreepatsIsGone) {
    music::Recording sound;
    e2e::GameDir dir;
    std::filesystem::create_directory(dir.path("patches"));
    std::filesystem::copy_file(PATCH_DIR "/default.cfg", dir.path("patches/default.cfg"));
    for (const std::string link : {"Tone_000", "Drum_000"}) {
        std::filesystem::create_symlink(dir.path("gone/" + link), dir.path("patches/" + link));
    }
    dir.write("allegro.cfg", "[sound]\npatches = " + dir.path("patches") + "/\n");
    e2e::Session game(dir, recordedInto(sound));
    ASSERT_NO_FATAL_FAILURE(waitForTheMenu(game));
    // Proves a silence: the menu tune plays on for a second, and must not be heard.
    std::this_thread::sleep_for(Millis(1000));
    const auto menu = sound.mark();
    ASSERT_GT(menu, 0u) << "the game opened no sound output";
    EXPECT_LT(sound.loudest(0, menu), AUDIBLE) << "a tune sounds without a patch set";

    ASSERT_TRUE(game.pressUntil(XK_Down, [&] { return started(game, "sounds/switch1.wav") > 0; }))
        << "the box did not move";
    EXPECT_TRUE(sounds(game, sound, menu, "the click of the box's move to sound"));

    ASSERT_TRUE(game.pressUntil(XK_Up, [&] { return at_new_game(game.capture()); }))
        << "no way back to New game";
    ASSERT_NO_FATAL_FAILURE(startANewGame(game));
    const auto quiet = after_the_mixer(sound.mark());
    // Proves a silence: the play tune plays on, nobody shoots, and nothing may be heard.
    std::this_thread::sleep_for(Millis(1500));
    const auto aiming = sound.mark();
    ASSERT_GT(aiming, quiet) << "the recording stopped";
    EXPECT_LT(sound.loudest(quiet, aiming), AUDIBLE) << "play is not silent before the first shot";

    game.moveTo(400, 100);
    game.buttonDown();
    const e2e::Seen shot = game.awaitThat("a shot", [&] { return started(game, "sounds/Blow4.wav") > 0; });
    const e2e::Seen heard = sounds(game, sound, aiming, "the shot to sound");
    game.buttonUp();
    EXPECT_TRUE(shot);
    EXPECT_TRUE(heard) << "holding the button makes no shot sound";
}

}  // namespace
