// Ten whole games in a row in one process: what a game allocates, it gives
// back, so the resident memory after the tenth game is that after the first.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "expected.h"
#include "harness.h"
#include "session.h"

namespace {

// VmRSS of the process, in KiB; -1 when it cannot be read.
long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

TEST(Memory, TenGamesInARowKeepTheResidentMemory) {
    quality::FullSpeedGame played;
    e2e::Session& game = played.game;
    quality::Driver& driver = played.driver;
    ASSERT_TRUE(game.waitForWindow()) << game.stderrText();
    driver.wait_for_menu(expected::NEW_GAME);
    long first = -1;
    for (int played = 1; played <= 10 && !HasFatalFailure(); ++played) {
        driver.lost_game(200, std::string(1, static_cast<char>('a' + played - 1)));
        // Measured at the same point each time: the menu, as soon as it shows again.
        const long now = resident_kib(game.pid());
        std::cout << "resident after game " << played << ": " << now << " KiB\n";
        if (played == 1) first = now;
        if (played == 10) {
            RecordProperty("rss_first_kib", std::to_string(first));
            RecordProperty("rss_tenth_kib", std::to_string(now));
            EXPECT_LE(now - first, 1024)
                << "the tenth game left " << now - first << " KiB more than the first";
        }
    }
}

}  // namespace
