// The harness checked against a small probe program that makes the calls the
// shim watches, so that the other suites can trust what it reports.
#include "harness.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

// An 8-bit mono WAV of a few silent samples.
std::string tinyWav() {
    // The low `bytes` bytes of the value, least significant first, as RIFF stores its numbers:
    // le(8000, 4) is 0x1f40 and gives 40 1f 00 00.
    auto le = [](unsigned value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xff);
        return out;
    };
    // Silence in unsigned 8-bit samples is the midpoint 0x80, not 0. The 64 samples make the RIFF
    // size 36 + 64 = 100, which leaves out the first 8 bytes of the 108-byte file.
    const std::string pcm(64, char(0x80));
    return "RIFF" + le(36 + pcm.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
           le(8000, 4) + le(1, 2) + le(8, 2) + "data" + le(pcm.size(), 4) + pcm;
}

// Reads the probe's output as pairs of a word and a number, such as "rest50 50", and gives the
// number after `name`. A missing name gives -1, which the lower bounds and exact counts in the
// tests reject.
long measured(const std::string& out, const std::string& name) {
    std::istringstream lines(out);
    for (std::string key; lines >> key;) {
        long value = 0;
        lines >> value;
        if (key == name) return value;
    }
    return -1;
}

// One of the planted failures (planted_failures.cpp), run to its end.
struct Planted {
    // Stays -1 when the pipe could not be opened or the shell did not exit normally.
    int code = -1;
    std::string output;  // standard output and error
};

// Runs one test through the shell, which merges standard error into the pipe. The output is read
// to its end before pclose, so the child cannot block on a full pipe while it is waited for.
Planted planted(const std::string& test) {
    Planted run;
    const std::string command = std::string(E2E_PLANTED_FAILURES) + " --gtest_filter=" + test + " 2>&1";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return run;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) run.output.append(buffer, n);
    const int status = pclose(out);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Puts in place the files probe.cpp uses: the sound it loads and docs/stream.txt, which it opens
// with success. docs/c_file.txt is not written here.
struct Probe : testing::Test {
    Probe() {
        dir.write("sounds/click.wav", tinyWav());
        dir.write("docs/stream.txt", "x");
        options.command = {E2E_PROBE};
        options.restScale = 0.1;
    }
    e2e::GameDir dir;
    e2e::Options options;
};

// With the scale 0.1 the shim turns rest(1000) into rest(100), hence the bounds 90 and 500.
// rest(50) is not longer than 50 ms, so it passes unscaled.
TEST_F(Probe, ShortensOnlyLongRestsAndRecordsWhatTheProgramDid) {
    e2e::Session probe(dir, options);
    e2e::ExitStatus status = probe.waitForExit();
    // The probe returns 7 only after its last call, and 3 when allegro_init fails.
    ASSERT_TRUE(status.finished && !status.signaled) << status;
    EXPECT_EQ(status.code, 7);

    const std::string out = probe.stdoutText();
    EXPECT_GE(measured(out, "rest1000"), 90) << out;
    EXPECT_LT(measured(out, "rest1000"), 500) << out;
    EXPECT_GE(measured(out, "rest50"), 45) << out;  // the loops' pace stays real
    EXPECT_EQ(measured(out, "args"), 0);

    EXPECT_TRUE(probe.opened("docs/stream.txt"));
    EXPECT_TRUE(probe.opened("docs/c_file.txt"));  // also when the open fails
    EXPECT_TRUE(probe.opened("sounds/click.wav"));
    EXPECT_FALSE(probe.opened("docs/never.txt"));

    const std::vector<e2e::SoundCall> calls = probe.soundCalls();
    ASSERT_FALSE(calls.empty());
    for (std::size_t i = 1; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].kind, e2e::SoundCall::STOP);  // shutdown
    const e2e::SoundCall& call = calls[0];
    EXPECT_EQ(call.kind, e2e::SoundCall::SAMPLE);
    EXPECT_EQ(call.file, "sounds/click.wav");
    EXPECT_EQ(std::vector<int>({call.volume, call.pan, call.frequency, call.loop}),
              std::vector<int>({200, 64, 1000, 0}));

    EXPECT_EQ(probe.messages(), std::vector<std::string>{"two\nlines"});
}

// The text goes in as argv[1] and comes back through allegro_message. Its tabs, quotes, backslash
// and blank line would show any splitting or escaping on the way.
TEST_F(Probe, PassesArgumentsAndKeepsMessagesExact) {
    const std::string text = "\t  \"quoted\" back\\slash\n\n end";
    options.args = {text};
    e2e::Session probe(dir, options);
    EXPECT_EQ(probe.waitForExit().code, 7);
    EXPECT_EQ(measured(probe.stdoutText(), "args"), 1);
    EXPECT_EQ(probe.messages(), std::vector<std::string>{text});
}

// Code 3 is the probe's early return when allegro_init fails, before any other call.
TEST_F(Probe, WithoutDisplayNothingIsShown) {
    options.noDisplay = true;
    e2e::Session probe(dir, options);
    EXPECT_EQ(probe.display(), "");
    EXPECT_EQ(probe.waitForExit().code, 3);
}

TEST(GameDirTest, IsAPrivateCopyRemovedAfterwards) {
    // Declared outside the block, so the path can still be checked after the destructor has run.
    std::string root;
    {
        e2e::GameDir dir;
        root = dir.root();
        ASSERT_TRUE(dir.exists("tiro-ao-balao"));
        dir.write("docs/new/deep.txt", "abc");
        EXPECT_EQ(dir.read("docs/new/deep.txt"), "abc");
        dir.remove("docs");
        EXPECT_FALSE(dir.exists("docs"));
        dir.remove("docs");  // already gone: no error
        // Copied after the first folder lost its docs, so it shows that the removal did not reach
        // the source.
        e2e::GameDir other;
        EXPECT_TRUE(other.exists("docs"));
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(SessionTest, EndsWhatItStartedAlsoWhenItIsStillRunning) {
    e2e::GameDir dir;
    e2e::Options options;
    options.command = {"sleep", "30"};
    pid_t pid = -1;
    {
        e2e::Session session(dir, options);
        pid = session.pid();
        EXPECT_FALSE(session.waitForExit(e2e::Millis(200)).finished);
        EXPECT_TRUE(session.running());
        EXPECT_FALSE(session.hasWindow());
        EXPECT_TRUE(session.capture().empty());
    }
    // Signal 0 only asks whether the process exists. A child that was killed but not yet reaped
    // would still count, so this holds only once the destructor has also waited for it.
    EXPECT_NE(kill(pid, 0), 0);
}

// A wait in vain says what it waited for and keeps the last screen; the
// failed test's session keeps the game's output and logs.
TEST(Failure, AWaitInVainKeepsTheScreenAndTheLogs) {
    const Planted run = planted("Planted.WaitInVain");
    EXPECT_NE(run.code, 0) << run.output;
    const std::string folder = std::string(E2E_FAILURE_DIR) + "/Planted.WaitInVain";
    EXPECT_NE(run.output.find("waited 300 ms in vain for a screen that never comes; the game is running; "
                              "its last screen is kept as " +
                              folder + "/timeout-1.png"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("its last screen are kept in " + folder), std::string::npos) << run.output;
    for (const char* kept : {"timeout-1.png", "last-screen.png", "stdout", "stderr", "opened", "sounds"}) {
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + kept)) << kept;
    }
    // The folder's name is the same on each run, so what it holds must not be left for the next
    // one to find.
    std::filesystem::remove_all(folder);
}

TEST(Failure, AnXErrorFailsAtOnceWithItsText) {
    const auto start = std::chrono::steady_clock::now();
    const Planted run = planted("Planted.XError");
    EXPECT_NE(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("X error: BadValue"), std::string::npos) << run.output;
    // The limit covers the whole planted run, including the start of the X server and the game.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    std::filesystem::remove_all(std::string(E2E_FAILURE_DIR) + "/Planted.XError");
}

}  // namespace
