// Tests that fail on purpose, each run on its own by harness_test.cpp, which
// checks what their failures say and what they leave behind.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

TEST(Planted, WaitInVain) {
    e2e::GameDir dir;
    e2e::Session game(dir);
    ASSERT_TRUE(game.waitForWindow());
    ASSERT_TRUE(game.awaitScreen(
        "a screen that never comes", [](const e2e::Image&) { return false; }, e2e::Millis(300)));
}

// XTest has no button 99: the server answers BadValue.
TEST(Planted, XError) {
    e2e::GameDir dir;
    e2e::Session game(dir);
    ASSERT_TRUE(game.waitForWindow());
    game.buttonDown(99);
}

}  // namespace
