// The balloon rules, with the real library started without a display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "play/balloon_field.h"
#include "seams.h"
#include "shell/resources.h"

namespace {

// Checks hit testing, rising, difficulty, escape and spawning by calling the play functions
// directly on small coordinate arrays. The shooting tests share this fixture: fire() sets the
// global mouse_b and passes the fixture's arrays and counters to BallonShot, which reports back
// through its return value and through score, slot and soundsReady. Sounds are observed through
// sampleCalls, which the play_sample seam appends to, so SetUp empties it along with the other
// global state before a shot is fired. The remaining tests keep their arrays local, apart from the
// load test, which fills the global ballon array and releases it.
class HitTest : public ::testing::Test {
protected:
    void SetUp() override {
        start_headless_allegro();
        release_effect_sounds();
        sampleCalls.clear();
        mouse_b = 0;
    }
    // mouse_b is a library global that outlives the fixture, so a button left down by fire() would
    // still be held in the next test.
    void TearDown() override { mouse_b = 0; }

    // One shot at (x, y) with the button held; the sounds are loaded on the way.
    int fire(int x, int y, int count) {
        mouse_b = 1;
        return BallonShot(x, y, balloonX, balloonY, score, count, slot, soundsReady);
    }
    int shotsHeard() const { return count_of(shot); }
    int hitsHeard() const { return count_of(sucess); }
    int count_of(const SAMPLE* sample) const {
        int n = 0;
        // Samples are told apart by address, so the count is right only while shot and sucess
        // still point at the samples that were played.
        for (const SampleCall& call : sampleCalls) n += call.sample == sample;
        return n;
    }

    int balloonX[kBalloonSlots] = {};
    int balloonY[kBalloonSlots] = {};
    int score = 0;
    // -1 is no valid index, so an untouched slot can be told from a hit on slot 0.
    int slot = -1;
    bool soundsReady = false;
};

struct Aim {
    int dx, dy;
    bool hits;
};

TEST_F(HitTest, HitRectangleBoundsAreInclusive) {
    // The first row holds the centre and the four corners of the rectangle, dx from -40 to 30 and
    // dy from -30 to 60; the second goes one pixel past each side.
    const Aim aims[] = {
        {0, 0, true},    {-40, -30, true}, {30, 60, true},  {-40, 60, true}, {30, -30, true},
        {-41, 0, false}, {31, 0, false},   {0, -31, false}, {0, 61, false},  {-41, -31, false},
    };
    for (const Aim& aim : aims) {
        SCOPED_TRACE(testing::Message() << "crosshair at balloon + (" << aim.dx << ", " << aim.dy << ")");
        score = 30;
        slot = -1;
        // A hit changes score and slot and every call adds sounds, so each aim starts from fresh
        // values; otherwise the second hit would give 50 instead of 40.
        sampleCalls.clear();
        balloonX[0] = 200;
        balloonY[0] = 300;
        EXPECT_EQ(fire(200 + aim.dx, 300 + aim.dy, 1), aim.hits ? 1 : 0);
        EXPECT_EQ(score, aim.hits ? 40 : 30);
        EXPECT_EQ(slot, aim.hits ? 0 : -1);
        EXPECT_EQ(shotsHeard(), 1);
        EXPECT_EQ(hitsHeard(), aim.hits ? 1 : 0);
    }
}

TEST_F(HitTest, JustSpawnedBalloonCanBeHitFromTheBottomEdge) {
    balloonX[0] = 100;
    balloonY[0] = 600;
    // With the balloon at y 600, a crosshair at 569 is at dy -31, one pixel outside, while 570 is
    // at dy -30, the inclusive upper bound.
    EXPECT_EQ(fire(100, 569, 1), 0);
    EXPECT_EQ(fire(100, 570, 1), 1);
}

TEST_F(HitTest, EveryActiveSlotIsAShotAndEveryBalloonUnderTheCrosshairScores) {
    // Slots 1 and 3 overlap under the crosshair; slot 4 would too but is not active.
    const int xs[] = {600, 300, 50, 305, 300, 300};
    const int ys[] = {100, 200, 50, 210, 200, 200};
    std::copy(std::begin(xs), std::end(xs), balloonX);
    std::copy(std::begin(ys), std::end(ys), balloonY);
    score = 100;
    // Slot 1 is hit at offset (0, 0) and slot 3 at (-5, -10). The result is 1 for any number of
    // hits, while the score gains 10 for each, 100 to 120, and slot keeps the last one hit.
    ASSERT_EQ(fire(300, 200, 4), 1);
    EXPECT_EQ(score, 120);
    EXPECT_EQ(slot, 3);

    // Each slot's shot starts before that slot's test, so the hit follows its own shot.
    std::vector<const SAMPLE*> heard;
    for (const SampleCall& call : sampleCalls) heard.push_back(call.sample);
    EXPECT_EQ(heard, (std::vector<const SAMPLE*>{shot, shot, sucess, shot, shot, sucess}));
    for (const SampleCall& call : sampleCalls) {
        const bool hit = call.sample == sucess;
        EXPECT_EQ(call.volume, hit ? 255 : 120);
        EXPECT_EQ(call.pan, hit ? 255 : 120);
        // In Allegro a frequency of 1000 plays the sample at its recorded pitch, and a loop of 0
        // plays it once.
        EXPECT_EQ(call.frequency, 1000);
        EXPECT_EQ(call.loop, 0);
    }
}

TEST_F(HitTest, ShotsWithNothingUnderTheCrosshairOnlySound) {
    for (int i = 0; i < 4; ++i) {
        balloonX[i] = 100 * i;
        balloonY[i] = 500;
    }
    score = 70;
    // A starting value other than -1 or 0 shows that a miss leaves slot alone rather than
    // resetting it.
    slot = 2;
    EXPECT_EQ(fire(700, 10, 4), 0);
    EXPECT_EQ(score, 70);
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(shotsHeard(), 4);
    EXPECT_EQ(hitsHeard(), 0);
}

TEST_F(HitTest, ButtonUpNeitherSoundsNorHits) {
    balloonX[0] = 200;
    balloonY[0] = 300;
    for (int buttons : {0, 2, 4}) {  // nothing held, or only the right or middle button
        mouse_b = buttons;
        // Called directly because fire() would press the left button first.
        EXPECT_EQ(BallonShot(200, 300, balloonX, balloonY, score, 1, slot, soundsReady), 0);
    }
    EXPECT_TRUE(soundsReady);  // the sounds load on the first call whatever the button
    EXPECT_EQ(score, 0);
    EXPECT_EQ(slot, -1);
    EXPECT_TRUE(sampleCalls.empty());
}

TEST_F(HitTest, LoadsTheEffectsOnceThenKeepsThem) {
    ASSERT_EQ(fire(700, 10, 1), 0);
    ASSERT_TRUE(soundsReady);
    SAMPLE* const loadedShot = shot;
    SAMPLE* const loadedHit = sucess;
    // A second load would allocate new samples while the first pair is still held, so unchanged
    // pointers show that soundsReady prevented it.
    fire(700, 10, 1);
    EXPECT_EQ(shot, loadedShot);
    EXPECT_EQ(sucess, loadedHit);
}

// Runs in a folder holding only the given one of the two effect files.
class MissingEffect : public HitTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingEffect, ReturnsTwoAndTouchesNothing) {
    namespace fs = std::filesystem;
    const fs::path game = fs::current_path();
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("play-effects-" + std::to_string(getpid()));
    fs::create_directories(folder / "sounds");
    fs::copy_file(game / "sounds" / GetParam(), folder / "sounds" / GetParam());
    fs::current_path(folder);

    // This shot would hit if the sounds were there, so the unchanged score and slot show that the
    // failed load returns before any hit test.
    balloonX[0] = 200;
    balloonY[0] = 300;
    score = 40;
    slot = 3;
    const int result = fire(200, 300, 1);
    // The effects are loaded by relative path, so later tests need the game folder back. Both
    // parameters use the same folder name, so it must also be removed, or the second run would
    // find both files.
    fs::current_path(game);
    fs::remove_all(folder);

    EXPECT_EQ(result, 2);
    EXPECT_EQ(score, 40);
    EXPECT_EQ(slot, 3);
    EXPECT_FALSE(soundsReady);
    EXPECT_TRUE(sampleCalls.empty());
    release_effect_sounds();
}

// The parameter names the file that is present: with "Blow4.wav" it is item1.wav that cannot be
// loaded.
INSTANTIATE_TEST_SUITE_P(EitherFile, MissingEffect, ::testing::Values("Blow4.wav", "item1.wav"));

TEST(Speed, RisesFasterForHigherSlotsAndMoreBalloons) {
    // Row count - 1, column slot. Each entry is 8 + slot * (count - 1), so slot 5 of six balloons
    // rises 8 + 5 * 5 = 33. A larger kBalloonSlots would need more rows here.
    const std::vector<std::vector<int>> rise = {
        {8}, {8, 9}, {8, 10, 12}, {8, 11, 14, 17}, {8, 12, 16, 20, 24}, {8, 13, 18, 23, 28, 33},
    };
    for (int count = 1; count <= kBalloonSlots; ++count) {
        SCOPED_TRACE(testing::Message() << count << " balloons");
        int balloonY[kBalloonSlots] = {500, 500, 500, 500, 500, 500};
        Speed(balloonY, count);
        for (int i = 0; i < kBalloonSlots; ++i) {
            const int expected = i < count ? 500 - rise[count - 1][i] : 500;  // inactive slots stay
            EXPECT_EQ(balloonY[i], expected) << "slot " << i;
        }
    }
}

TEST(Upgrade, CountGrowsPastEachThreshold) {
    // The first four thresholds are inclusive, so 50 already gives 2, but the last is not: 1100
    // still gives 5 and 1101 gives 6.
    const std::pair<int, int> counts[] = {{0, 1},   {40, 1},   {49, 1},   {50, 2},   {190, 2}, {199, 2},
                                          {200, 3}, {410, 3},  {419, 3},  {420, 4},  {740, 4}, {749, 4},
                                          {750, 5}, {1100, 5}, {1101, 6}, {1110, 6}, {9990, 6}};
    for (const auto& [score, count] : counts) EXPECT_EQ(Upgrade(score), count) << "score " << score;
}

struct Escape {
    const char* name;
    int balloonY[kBalloonSlots];
    int count;
    bool escaped;
    int slot;  // -1: left unchanged
};

TEST(BallonLimite, ReportsTheHighestActiveSlotPastTheTop) {
    // Only a negative y counts as escaped. In "two past", slots 1 and 4 are both above the top and
    // the higher index, 4, is reported.
    const Escape cases[] = {
        {"at the top edge", {0, 300, 300, 300, 300, 300}, 1, false, -1},
        {"one pixel past", {-1, 300, 300, 300, 300, 300}, 1, true, 0},
        {"two past", {300, -5, 300, 300, -20, 300}, 6, true, 4},
        {"past but inactive", {300, 300, 300, -30, 300, 300}, 3, false, -1},
        {"all below", {600, 592, 10, 1, 300, 300}, 6, false, -1},
    };
    for (const Escape& c : cases) {
        int balloonY[kBalloonSlots];
        std::copy(std::begin(c.balloonY), std::end(c.balloonY), balloonY);
        int escapedSlot = -1;
        EXPECT_EQ(BallonLimite(balloonY, escapedSlot, c.count), c.escaped) << c.name;
        EXPECT_EQ(escapedSlot, c.slot) << c.name;
    }
}

TEST(LOSE, OnlyWithNoLivesLeft) {
    EXPECT_TRUE(LOSE(0));
    EXPECT_FALSE(LOSE(1));
    EXPECT_FALSE(LOSE(5));
}

TEST(Create_Ballon, SpawnsBelowTheWindowWithinTheWidth) {
    int balloonX[kBalloonSlots] = {};
    int balloonY[kBalloonSlots] = {};
    std::vector<int> xs;
    for (int i = 0; i < 200; ++i) {
        Create_Ballon(balloonX, balloonY, i % kBalloonSlots);
        EXPECT_EQ(balloonY[i % kBalloonSlots], 600);
        // Read at once, since the same slot is spawned again six rounds later.
        xs.push_back(balloonX[i % kBalloonSlots]);
    }
    for (int x : xs) EXPECT_TRUE(x >= 0 && x <= 699) << x;
    // Spawns within one second of the clock must not stack in one column.
    std::sort(xs.begin(), xs.end());
    // std::unique only drops adjacent duplicates, hence the sort. 200 even draws from 700 columns
    // give about 174 distinct values, so 100 leaves room for chance, while reseeding from the
    // clock on each spawn would leave only a few.
    EXPECT_GT(std::unique(xs.begin(), xs.end()) - xs.begin(), 100);
}

TEST(Create_Ballon, KeepsTheTenthDrawAndNeverReseeds) {
    int balloonX[kBalloonSlots] = {};
    int balloonY[kBalloonSlots] = {};
    Create_Ballon(balloonX, balloonY, 0);  // the first spawn of the run seeds the generator
    // The same seed replays the same sequence, so ten draws here predict what the spawn after the
    // second srand sees. Seeding again inside Create_Ballon, or drawing more or fewer than ten
    // numbers, would give another column.
    std::srand(42);
    int tenth = 0;
    for (int i = 0; i < 10; ++i) tenth = std::rand();
    std::srand(42);
    Create_Ballon(balloonX, balloonY, 5);
    EXPECT_EQ(balloonX[5], tenth % 700);
}

TEST(load, GivesEverySlotItsOwnCopyOfItsColour) {
    start_headless_allegro();
    load();
    // Stops the test before a null bitmap is dereferenced below.
    for (int i = 0; i < kBalloonSlots; ++i) ASSERT_NE(ballon[i], nullptr) << "slot " << i;
    // Slots sharing a file: same picture, separate bitmaps.
    const std::pair<int, int> twins[] = {{0, 4}, {1, 2}, {3, 5}};
    for (const auto& [a, b] : twins) {
        EXPECT_NE(ballon[a], ballon[b]);
        // Sizes must match first, because getpixel returns -1 outside a bitmap and the comparison
        // would then mean nothing.
        ASSERT_EQ(ballon[a]->w, ballon[b]->w);
        ASSERT_EQ(ballon[a]->h, ballon[b]->h);
        for (int y = 0; y < ballon[a]->h; y += 5) {
            for (int x = 0; x < ballon[a]->w; x += 5) {
                ASSERT_EQ(getpixel(ballon[a], x, y), getpixel(ballon[b], x, y));
            }
        }
    }
    // Guards against all slots getting the same picture, which the twin checks alone would accept.
    EXPECT_NE(getpixel(ballon[0], ballon[0]->w / 2, ballon[0]->h / 3),
              getpixel(ballon[1], ballon[1]->w / 2, ballon[1]->h / 3));
    release_balloons();
}

}  // namespace
