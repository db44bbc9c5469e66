#include "screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>

#include <stdexcept>
#include <thread>

namespace screen {

namespace {

constexpr int kWidth = 800, kHeight = 600;

// A window that vanished between listing and asking is no error here.
int ignore_x_errors(::Display*, XErrorEvent*) { return 0; }

}  // namespace

Display::Display(const std::string& logFolder) {
    const e2e::XServer server = e2e::startXServer(logFolder + "/xvfb.out", logFolder + "/xvfb.err");
    server_ = server.pid;
    name_ = server.display;
    x_ = XOpenDisplay(name_.c_str());
    if (!x_) {
        end_server();
        throw std::runtime_error("cannot connect to " + name_);
    }
    XSetErrorHandler(ignore_x_errors);
}

Display::~Display() {
    XCloseDisplay(x_);
    end_server();
}

void Display::end_server() {
    kill(-server_, SIGTERM);
    waitpid(server_, nullptr, 0);
}

unsigned long Display::findWindow() {
    Window root = DefaultRootWindow(x_), parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(x_, root, &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable && a.width == kWidth &&
            a.height == kHeight) {
            found = children[i];
        }
    }
    if (children) XFree(children);
    return found;
}

bool Display::waitForWindow(Millis limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!(window_ = findWindow())) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(Millis(50));
    }
    return true;
}

Image Display::capture() {
    Image image;
    Window child = 0;
    int x = 0, y = 0;
    // From the root window, so that whatever Wine draws in child windows is in it.
    if (!window_ || !XTranslateCoordinates(x_, window_, DefaultRootWindow(x_), 0, 0, &x, &y, &child))
        return image;
    XImage* got = XGetImage(x_, DefaultRootWindow(x_), x, y, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!got) return image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.reserve(kWidth * kHeight);
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            const unsigned long p = XGetPixel(got, column, row);
            image.pixels.push_back({static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                    static_cast<std::uint8_t>(p)});
        }
    }
    XDestroyImage(got);
    return image;
}

bool Display::waitForScreen(const std::function<bool(const Image&)>& holds, Millis limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const Image image = capture();
        if (!image.pixels.empty() && holds(image)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(Millis(50));
    }
}

}  // namespace screen
