// Allegro's window thread under Wine, held by window_thread_race.exe at the
// moment that once kept the game's window from ever showing on a busy
// machine: it has seen a WM_PAINT that the main thread's redraw then paints.
// The library must still take the mouse's and the keyboard's events.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "wine_game.h"

namespace {

TEST(WindowThread, TakesTheInputEventsAfterAWmPaintItSawWasPaintedByARedraw) {
    wine::Prefix prefix;
    e2e::GameDir checks(WINDOWS_CHECKS);
    e2e::Session race(checks, wine::options(prefix, checks.path("window_thread_race.exe"), checks.root()));
    // The program gives up by itself after 20 s.
    const e2e::ExitStatus status = race.waitForExit(e2e::Millis(90000));
    EXPECT_TRUE(status.finished && !status.signaled && status.code == 0) << status;
    EXPECT_NE(race.stdoutText().find("came back"), std::string::npos) << race.stdoutText();
}

}  // namespace
