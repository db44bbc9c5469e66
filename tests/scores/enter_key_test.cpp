// The Enter wait against a second thread that stands in for the keyboard driver.
#include "scores/enter_key.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(EnterWait, ReturnsOnlyOnceTheEnterItSawIsUpAgain) {
    key[KEY_ENTER] = 0;
    std::atomic<int> stage{0};
    std::thread keyboard([&] {
        std::this_thread::sleep_for(30ms);
        stage = 1;
        // The stage changes before the key, both here and at the release, so a wait that ends on
        // seeing the key up finds stage 2 already set.
        key[KEY_ENTER] = 1;  // pressed
        std::this_thread::sleep_for(60ms);
        stage = 2;
        key[KEY_ENTER] = 0;  // let go
    });
    wait_for_enter();
    // Taken before join, which lasts until stage 2 and would hide an early return.
    const int seen = stage;
    keyboard.join();
    EXPECT_EQ(seen, 2) << "returned while Enter was " << (seen == 1 ? "still held" : "not yet pressed");
}

TEST(EnterWait, EnterAlreadyHeldEndsAtTheRelease) {
    // Enter is down before the wait begins, so the release alone, with no new press, must end it.
    key[KEY_ENTER] = 1;
    std::atomic<bool> released{false};
    std::thread keyboard([&] {
        std::this_thread::sleep_for(40ms);
        released = true;
        key[KEY_ENTER] = 0;
    });
    wait_for_enter();
    const bool seen = released;
    keyboard.join();
    EXPECT_TRUE(seen);
}

}  // namespace
