/*
 * Enters and leaves play three times, lets a last game run out unplayed, then exits from the menu
 * and prints the exit status and stderr. LeakSanitizer reports at process end, so the run must get
 * that far.
 */
#include <gtest/gtest.h>
#include <iostream>
#include <thread>
#include "field_reader.h"
#include "harness.h"
TEST(Scratch, Leaks) {
    e2e::GameDir dir;
    e2e::Options o;
    o.restScale = 0.3;
    o.env = {{"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=1"}};
    e2e::Session game(dir, o);
    ASSERT_TRUE(game.waitForWindow(e2e::Millis(20000)));
    std::this_thread::sleep_for(e2e::Millis(1500));
    game.moveTo(700, 460);
    for (int round = 0; round < 3; ++round) {
        // Round 1 moves up to Continue and resumes the game left in round 0; the other rounds
        // press Enter where the box stands.
        game.tap(round == 1 ? XK_Up : XK_Return);
        if (round == 1) game.tap(XK_Return);
        ASSERT_FALSE(game.waitForScreen(in_play, e2e::Millis(8000)).empty());
        std::this_thread::sleep_for(e2e::Millis(500));
        game.tap(XK_Escape);
        std::this_thread::sleep_for(e2e::Millis(800));
    }
    game.tap(XK_Return);
    ASSERT_FALSE(game.waitForScreen(in_play, e2e::Millis(8000)).empty());
    ASSERT_FALSE(game.waitForScreen([](const e2e::Image& i) { return !in_play(i); }, e2e::Millis(40000)).empty());
    std::this_thread::sleep_for(e2e::Millis(1500));
    game.tap(XK_Return, e2e::Millis(60));
    ASSERT_FALSE(game.waitForScreen([](const e2e::Image& i) { return i.at(250, 300) == e2e::Rgb{80, 80, 255}; }, e2e::Millis(8000)).empty());
    std::this_thread::sleep_for(e2e::Millis(500));
    game.tap(XK_Down); game.tap(XK_Down);
    // Held until waitForExit returns, so that a slow menu pass still sees the key.
    game.keyDown(XK_Return);
    auto st = game.waitForExit(e2e::Millis(10000));
    game.keyUp(XK_Return);
    std::cout << st << "\n" << game.stderrText() << "\n";
}
