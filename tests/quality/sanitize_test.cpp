// One whole session of the game built with AddressSanitizer and
// UndefinedBehaviorSanitizer: every screen, and not one report.
#include <gtest/gtest.h>

#include "harness.h"
#include "session.h"

namespace {

TEST(Sanitizers, WholeSessionEndsCleanly) {
    e2e::GameDir dir;
    quality::write_beatable_table(dir);
    e2e::Options options;
    options.restScale = quality::kRestScale;
    // The sanitized game carries its own run-time options: a leak at exit is reported.
    e2e::Session game(dir, options);
    ASSERT_TRUE(game.waitForWindow(e2e::Millis(30000))) << game.stderrText();
    quality::Driver driver(game, dir, {2});
    driver.whole_session("asan");
    const e2e::ExitStatus exit = game.waitForExit(e2e::Millis(30000));
    const std::string reports = game.stderrText();
    EXPECT_EQ(reports.find("Sanitizer"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("runtime error"), std::string::npos) << reports;
    EXPECT_TRUE(exit.finished && !exit.signaled && exit.code == 0) << exit;
    EXPECT_TRUE(game.messages().empty());
    EXPECT_EQ(dir.read("docs/Register_File.dat").substr(0, 10), "asan......");
}

}  // namespace
