// Requests to stop from outside the game: a signal, or the X server going
// away. A save of the table that has begun is finished first, on a disk slow
// enough that the request comes in the middle of it; a signal the program
// was started with ignored stays ignored; the game never crashes.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "harness.h"
#include "records_screens.h"
#include "tables.h"
#include "window.h"

namespace {

using e2e::Millis;
using records::kFile;

// tables::kLow after a lost game's 0 points were saved as "sinal".
const char kLowWithTheRecord[] =
    "MARIA.....300\nJOAO......250\nANA.......200\nPEDRO.....160\nJULIA.....120\n"
    "LUCAS.....90\nBIA.......60\nRAFA......40\nTETE......20\nsinal.....0\n";

// Every flush takes 3 s: a save is under way for some 6 s.
e2e::Options slow_disk() {
    e2e::Options options = records::short_waits();
    options.env = {{"E2E_FSYNC_DELAY_MS", "3000"}};
    return options;
}

// From the start up to the moment the record "sinal" is being written: its
// temporary file is there beside the table.
testing::AssertionResult save_under_way(e2e::Session& game, const e2e::GameDir& dir) {
    if (const e2e::Seen seen = records::reach_name_entry(game, dir); !seen) return seen;
    game.type("sinal");
    if (const e2e::Seen seen = game.awaitScreen(
            "the echo of the name", [](const e2e::Image& i) { return records::echo(i) == "sinal     "; });
        !seen) {
        return seen;
    }
    game.tap(XK_Return);
    return game.awaitThat(
        "the record's temporary file beside the table",
        [&] {
            std::error_code gone;
            for (const auto& entry : std::filesystem::directory_iterator(dir.path("docs"), gone)) {
                if (entry.path().filename().string().rfind(".tiro-ao-balao-tmp-", 0) == 0) return true;
            }
            return false;
        },
        Millis(10000));
}

struct Request {
    const char* what;
    int signal;
};
void PrintTo(const Request& r, std::ostream* out) { *out << r.what; }

class SignalDuringASave : public testing::TestWithParam<Request> {};

TEST_P(SignalDuringASave, KeepsTheRecordThenEndsAsTheSignalAsks) {
    e2e::GameDir dir;
    dir.write(kFile, tables::kLow);
    e2e::Session game(dir, slow_disk());
    ASSERT_TRUE(save_under_way(game, dir));
    ASSERT_EQ(kill(game.pid(), GetParam().signal), 0);
    const e2e::ExitStatus status = game.waitForExit(Millis(30000));
    EXPECT_TRUE(status.finished && status.signaled && status.signal == GetParam().signal) << status;
    EXPECT_EQ(dir.read(kFile), kLowWithTheRecord);
    EXPECT_TRUE(game.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Requests, SignalDuringASave,
                         testing::Values(Request{"Terminate", SIGTERM}, Request{"HangUp", SIGHUP},
                                         Request{"Interrupt", SIGINT}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(DisplayGone, DuringASaveTheRecordIsKeptAndTheGameEndsWithOne) {
    e2e::GameDir dir;
    dir.write(kFile, tables::kLow);
    e2e::Session game(dir, slow_disk());
    ASSERT_TRUE(save_under_way(game, dir));
    game.endDisplay();
    const e2e::ExitStatus status = game.waitForExit(Millis(30000));
    EXPECT_TRUE(status.finished && !status.signaled && status.code == 1) << status;
    EXPECT_EQ(dir.read(kFile), kLowWithTheRecord);
}

TEST(DisplayGone, AtTheRecordsScreenTheGameEndsWithOneAndTheTableAsItWas) {
    e2e::GameDir dir;
    dir.write(kFile, tables::kLow);
    e2e::Session game(dir, records::short_waits());
    ASSERT_TRUE(records::menu_shown(game));
    ASSERT_TRUE(game.pressUntil(XK_Down, [&] { return box_entry(game.capture()) == expected::RECORDS; }));
    game.tap(XK_Return);
    ASSERT_TRUE(game.awaitScreen("the records", records::table_shown, Millis(10000)));
    game.endDisplay();
    const e2e::ExitStatus status = game.waitForExit(Millis(20000));
    EXPECT_TRUE(status.finished && !status.signaled && status.code == 1) << status;
    EXPECT_EQ(dir.read(kFile), tables::kLow);
}

// Started with SIGINT and SIGQUIT ignored, as nohup and a shell's background
// jobs start programs: both go on being ignored, and the game plays on.
TEST(IgnoredSignals, StayIgnoredAndTheGamePlaysOn) {
    e2e::GameDir dir;
    e2e::Options ignoring;
    ignoring.command = {"sh", "-c", "trap '' INT QUIT; exec ./tiro-ao-balao"};
    e2e::Session game(dir, ignoring);
    ASSERT_TRUE(records::menu_shown(game));
    ASSERT_EQ(kill(game.pid(), SIGINT), 0);
    ASSERT_EQ(kill(game.pid(), SIGQUIT), 0);
    EXPECT_TRUE(game.pressUntil(XK_Down, [&] { return box_entry(game.capture()) == expected::EXIT; }))
        << "the menu no longer answers";
    game.tap(XK_Return);
    const e2e::ExitStatus status = game.waitForExit(Millis(10000));
    EXPECT_TRUE(status.finished && !status.signaled && status.code == 0) << status;
}

}  // namespace
