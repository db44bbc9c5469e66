// A private X server for a Windows program under Wine: its 800 x 600 game
// window, or another program's window (the setup program's), found among the
// top-level windows, its pixels read back and keys sent to it. The server is
// the end-to-end harness's, ended by its pid on destruction.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <X11/keysym.h>  // the XK_ key names only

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

    // Waits for a mapped top-level window of the program whose file name
    // (lower case, as Wine names the window's class) is given, and gives it
    // the keyboard focus.
    bool waitForWindowOf(const std::string& program, Millis limit);
    // Polls that window's pixels until `holds`; false at the time limit.
    bool waitForProgram(const std::function<bool(const Image&)>& holds, Millis limit);
    // A key pressed and released in that window.
    void press(unsigned long keysym);

private:
    unsigned long findWindow(const std::function<bool(unsigned long)>& wanted);
    void end_server();
    Image capture(unsigned long window);
    bool waitFor(unsigned long window, const std::function<bool(const Image&)>& holds, Millis limit);

    pid_t server_ = -1;
    std::string name_;
    _XDisplay* x_ = nullptr;
    unsigned long window_ = 0;   // the game's
    unsigned long program_ = 0;  // waitForWindowOf's
};

}  // namespace screen
