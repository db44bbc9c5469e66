/*
 * Connects to an X server it has started and polls it: windows are looked up among the root's
 * children by a predicate, and their pixels are copied into an Image for the caller's test.
 * waitForWindow and waitForWindowOf store the window ids that waitForScreen, waitForProgram and
 * press use later, so the matching one has to succeed first. With an id of 0, capture gives an
 * empty image and the wait runs to its limit. The waits look before they check the deadline, so
 * even a zero limit gets one try.
 */
#include "screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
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
        // No destructor runs for a constructor that throws, so the server has to be ended here.
        end_server();
        throw std::runtime_error("cannot connect to " + name_);
    }
    // Xlib's default handler ends the process on an X error. The handler is process-wide, not tied
    // to this connection.
    XSetErrorHandler(ignore_x_errors);
}

Display::~Display() {
    // Closing still talks to the server, and Xlib exits the process on a lost connection, so this
    // comes before the server is ended.
    XCloseDisplay(x_);
    end_server();
}

void Display::end_server() {
    // A negative pid signals the whole process group; the wait then reaps the server itself.
    kill(-server_, SIGTERM);
    waitpid(server_, nullptr, 0);
}

unsigned long Display::findWindow(const std::function<bool(unsigned long)>& wanted) {
    Window root = DefaultRootWindow(x_), parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(x_, root, &root, &parent, &children, &count)) return 0;
    // XQueryTree lists children from bottom to top, so of several matches the lowest in the stack
    // wins.
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable && wanted(children[i]))
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

bool Display::waitForWindow(Millis limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto game = [&](unsigned long window) {
        XWindowAttributes a{};
        return XGetWindowAttributes(x_, window, &a) && a.width == kWidth && a.height == kHeight;
    };
    while (!(window_ = findWindow(game))) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(Millis(50));
    }
    return true;
}

bool Display::waitForWindowOf(const std::string& program, Millis limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Wine's other windows of the program (its input method's) are 1 x 1.
    const auto of_program = [&](unsigned long window) {
        XClassHint hint{};
        XWindowAttributes a{};
        if (!XGetClassHint(x_, window, &hint)) return false;
        // The match is exact and case-sensitive, and has to be made before the strings are freed.
        const bool named = hint.res_name && program == hint.res_name;
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        return named && XGetWindowAttributes(x_, window, &a) && a.width > 1 && a.height > 1;
    };
    while (!(program_ = findWindow(of_program))) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(Millis(50));
    }
    XSetInputFocus(x_, program_, RevertToPointerRoot, CurrentTime);
    XSync(x_, False);
    return true;
}

void Display::press(unsigned long keysym) {
    // XTest keys go to whichever window has the focus, so it is set again before each press.
    XSetInputFocus(x_, program_, RevertToPointerRoot, CurrentTime);
    const KeyCode key = XKeysymToKeycode(x_, keysym);
    XTestFakeKeyEvent(x_, key, True, CurrentTime);
    XSync(x_, False);
    std::this_thread::sleep_for(Millis(100));
    XTestFakeKeyEvent(x_, key, False, CurrentTime);
    XSync(x_, False);
}

Image Display::capture(unsigned long window) {
    Image image;
    Window child = 0;
    int x = 0, y = 0;
    XWindowAttributes a{};
    // From the root window, so that whatever Wine draws in child windows is in it.
    if (!window || !XGetWindowAttributes(x_, window, &a) ||
        !XTranslateCoordinates(x_, window, DefaultRootWindow(x_), 0, 0, &x, &y, &child))
        return image;
    // The rectangle is in root coordinates: an 800 x 600 window at (10, 20) covers columns 10 to
    // 809 and rows 20 to 619. Windows lying over it are captured as well.
    XImage* got = XGetImage(x_, DefaultRootWindow(x_), x, y, a.width, a.height, AllPlanes, ZPixmap);
    if (!got) return image;
    image.width = a.width;
    image.height = a.height;
    image.pixels.reserve(static_cast<std::size_t>(a.width) * a.height);
    for (int row = 0; row < a.height; ++row) {
        for (int column = 0; column < a.width; ++column) {
            const unsigned long p = XGetPixel(got, column, row);
            // Each cast keeps the low 8 bits: 0x112233 gives 0x11, 0x22, 0x33. Pixels are stored
            // row by row, so (column, row) is at row * width + column.
            image.pixels.push_back({static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                    static_cast<std::uint8_t>(p)});
        }
    }
    XDestroyImage(got);
    return image;
}

bool Display::waitFor(unsigned long window, const std::function<bool(const Image&)>& holds, Millis limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const Image image = capture(window);
        // The predicate never sees an empty image, so a failed capture just means another try.
        if (!image.pixels.empty() && holds(image)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(Millis(50));
    }
}

bool Display::waitForScreen(const std::function<bool(const Image&)>& holds, Millis limit) {
    return waitFor(window_, holds, limit);
}

bool Display::waitForProgram(const std::function<bool(const Image&)>& holds, Millis limit) {
    return waitFor(program_, holds, limit);
}

}  // namespace screen
