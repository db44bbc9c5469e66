// A private X server for a Windows program under Wine: its 800 x 600 game
// window found among the top-level windows and its pixels read back. The server is ended by its pid on
// destruction.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

namespace screen {

using Millis = std::chrono::milliseconds;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class Display {
public:
    explicit Display(const std::string& logFile);  // throws when Xvfb does not start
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
    Image capture();

    pid_t server_ = -1;
    std::string name_;
    _XDisplay* x_ = nullptr;
    unsigned long window_ = 0;
};

}  // namespace screen
