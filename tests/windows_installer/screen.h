// A private X server for a Windows program under Wine: its 800 x 600 game
// window found among the top-level windows and its pixels read back. The
// server is the end-to-end harness's, ended by its pid on destruction.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"

namespace screen {

using Millis = std::chrono::milliseconds;

using e2e::Image;
using e2e::Rgb;

class Display {
public:
    // Xvfb's output goes to `logFolder`; throws when it does not start.
    explicit Display(const std::string& logFolder);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    const std::string& name() const { return name_; }  // ":N"

    // Waits for a mapped 800 x 600 top-level window.
    bool waitForWindow(Millis limit);
    // Polls the window's pixels until `holds`; false at the time limit.
    bool waitForScreen(const std::function<bool(const Image&)>& holds, Millis limit);

private:
    unsigned long findWindow();
    void end_server();
    Image capture();

    pid_t server_ = -1;
    std::string name_;
    _XDisplay* x_ = nullptr;
    unsigned long window_ = 0;
};

}  // namespace screen
