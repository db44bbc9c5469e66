// What a player hears: the game's sound output recorded through a private ALSA
// configuration, judged by loudness against silence.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "harness.h"
#include "recording.h"

using e2e::Millis;
using music::AUDIBLE;

namespace {

void pause(Millis time) { std::this_thread::sleep_for(time); }

e2e::Options recordedInto(const music::Recording& recording) {
    e2e::Options options;
    options.env = recording.env();
    return options;
}

TEST(Music, MenuAndPlayTunesSoundThroughTheSynthesiser) {
    music::Recording sound;
    e2e::GameDir dir;
    e2e::Session game(dir, recordedInto(sound));
    pause(Millis(2000));
    EXPECT_GT(sound.loudest(0, sound.mark()), AUDIBLE) << "no menu tune in the first two seconds";

    ASSERT_TRUE(game.waitForWindow());
    game.tap(XK_Return);  // New game; nothing in play sounds until the player shoots
    pause(Millis(1000));
    const auto playing = sound.mark();
    pause(Millis(1000));
    EXPECT_GT(sound.loudest(playing, sound.mark()), AUDIBLE) << "no play tune";
}

// With freepats gone the patch folder's links lead nowhere: the tunes are
// silent, the game runs on, and its effects stand out against silence.
TEST(Music, EffectsSoundWhenFreepatsIsGone) {
    music::Recording sound;
    e2e::GameDir dir;
    std::filesystem::create_directory(dir.path("patches"));
    for (const std::string link : {"default.cfg", "Tone_000", "Drum_000"}) {
        std::filesystem::create_symlink(dir.path("gone/" + link), dir.path("patches/" + link));
    }
    dir.write("allegro.cfg", "[sound]\npatches = " + dir.path("patches") + "/\n");
    e2e::Session game(dir, recordedInto(sound));
    ASSERT_TRUE(game.waitForWindow());
    pause(Millis(1000));
    const auto menu = sound.mark();
    ASSERT_GT(menu, 0u) << "the game opened no sound output";
    EXPECT_LT(sound.loudest(0, menu), AUDIBLE) << "a tune sounds without a patch set";

    game.tap(XK_Down);
    pause(Millis(300));
    const auto moved = sound.mark();
    EXPECT_GT(sound.loudest(menu, moved), AUDIBLE) << "moving the box makes no click";

    // Back up to New game (the held key stops there) and into play.
    game.keyDown(XK_Up);
    pause(Millis(300));
    game.keyUp(XK_Up);
    game.tap(XK_Return);
    pause(Millis(1500));
    const auto quiet = sound.mark();
    pause(Millis(300));
    const auto aiming = sound.mark();
    EXPECT_LT(sound.loudest(quiet, aiming), AUDIBLE) << "play is not silent before the first shot";

    game.moveTo(400, 100);
    game.buttonDown();
    pause(Millis(400));
    const auto shooting = sound.mark();
    game.buttonUp();
    EXPECT_GT(sound.loudest(aiming, shooting), AUDIBLE) << "holding the button makes no shot sound";
}

}  // namespace
