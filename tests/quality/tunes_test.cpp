// The tune each screen change starts, over one whole session, from the game's
// sound log: menu, play, end and records tunes, each looping.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "session.h"

namespace {

using Starts = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The tunes started from the call `from` up to `to`, as "FILE, looping".
std::vector<std::string> tunes(const std::vector<e2e::SoundCall>& calls, std::size_t from, std::size_t to) {
    std::vector<std::string> started;
    // The range is half-open and also stops at the end of the log, so a `to` beyond the last call
    // reads nothing out of bounds.
    for (std::size_t i = from; i < to && i < calls.size(); ++i) {
        if (calls[i].kind != e2e::SoundCall::MIDI) continue;
        started.push_back(calls[i].file + (calls[i].loop ? ", looping" : ", once"));
    }
    return started;
}

TEST(Tunes, EachScreenChangeStartsItsTune) {
    quality::FullSpeedGame played;
    ASSERT_TRUE(played.game.waitForWindow()) << played.game.stderrText();
    played.driver.whole_session("tunes");
    // The session ends when the window closes, so the process's end is awaited before its log is
    // read; calls made while shutting down could otherwise be absent.
    const e2e::ExitStatus exit = played.game.waitForExit();
    EXPECT_TRUE(exit.finished && !exit.signaled && exit.code == 0) << exit;

    const std::vector<e2e::SoundCall> calls = played.game.soundCalls();
    Starts seen;
    std::size_t from = 0;
    // Each mark's count ends one slice and begins the next, so no call lands in two: marks at 4
    // and 9 give calls 0 to 3, then 4 to 8.
    for (const quality::Driver::Mark& mark : played.driver.marks()) {
        seen.push_back({mark.change, tunes(calls, from, mark.soundCalls)});
        from = mark.soundCalls;
    }
    seen.push_back({"shutdown", tunes(calls, from, calls.size())});

    const std::string menu = "sounds/z-velmora.mid, looping";
    const std::string play = "sounds/knowyourenemy.mid, looping";
    const std::string end = "sounds/dbz2-fim.mid, looping";
    // Compared whole and in order: a second tune in a slice, one that does not loop, or a session
    // that stopped early fails here.
    const Starts expected = {
        {"start-up", {menu}},
        {"New game", {play}},
        {"Esc", {menu}},
        {"Continue", {play}},
        {"the lost game", {end}},
        {"the menu after the lost game", {menu}},
        {"Records", {end}},
        {"the menu after Records", {menu}},
        {"Exit", {}},
        {"shutdown", {}},
    };
    EXPECT_EQ(seen, expected);
}

}  // namespace
