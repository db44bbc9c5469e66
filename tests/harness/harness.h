// End-to-end harness: runs the real game in a private X server, in a throw-away
// copy of its folder, drives it with XTest input and reads its window back.
//
//   e2e::GameDir dir;                       // fresh copy of the built game folder
//   dir.remove("images/mira.bmp");          // damage it before the start
//   e2e::Session game(dir);                 // Xvfb + the game, shim preloaded
//   ASSERT_TRUE(game.waitForWindow());
//   game.tap(XK_Down);                      // held 150 ms: acts in each 50 ms pass it spans
//   auto blue = [](const e2e::Image& i) { return i.at(250, 400) == e2e::Rgb{80, 80, 255}; };
//   ASSERT_TRUE(game.awaitScreen("the box at Records", blue));
//   EXPECT_EQ(game.waitForExit().code, 0);
//
// Its X server is an e2e::Display, which a test that runs other programs on
// a display of its own (a Windows setup program) uses alone; programs beside
// the game run through e2e::run.
//
// Everything a Session starts is ended by its destructor (SIGTERM to the
// process group, then SIGKILL), also when the test fails. Nothing uses fixed
// display numbers, ports or file names, so sessions may run side by side.
// Failures to set things up, and errors the X server reports, throw
// std::runtime_error (GoogleTest reports them with their text).
//
// When the test has failed, the destructor keeps the game's standard output
// and error, its message, open and sound logs and its last screen in the
// session's failure folder under the build tree, and names it in a failure.
#pragma once

#include <X11/keysym.h>  // the XK_ key names only; Xlib's macros stay out of the tests
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// As in Xlib, which this header keeps out (its None, Bool, Status... clash with
// GoogleTest and Allegro).
typedef unsigned long KeySym;
struct _XDisplay;

namespace e2e {

using Millis = std::chrono::milliseconds;

// A temporary copy of the ready-to-play game folder (executable, images/,
// sounds/, docs/), removed recursively when destroyed. Relative paths use '/'.
class GameDir {
public:
    GameDir();  // copies the folder the harness was built against
    explicit GameDir(const std::string& source);
    ~GameDir();
    GameDir(const GameDir&) = delete;
    GameDir& operator=(const GameDir&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const;  // absolute path of a file in the copy
    std::string executable() const;                       // absolute path of the game executable
    bool exists(const std::string& relative) const;
    void remove(const std::string& relative);  // file or folder; no error when already absent
    void write(const std::string& relative, const std::string& bytes);  // creates parent folders
    std::string read(const std::string& relative) const;                // throws when it cannot be read

private:
    std::string root_;
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);  // "(r, g, b)" in test failures

// An RGB picture, row-major, (0, 0) at the top left.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    bool empty() const { return pixels.empty(); }
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Writes the image as an 8-bit RGB PNG; throws on failure.
void savePng(const Image& image, const std::string& file);
// Writes NAME.png into the build tree's screenshots/ folder; the screenshots
// target runs the tests that take them and copies them to docs/screenshots/.
void saveScreenshot(const Image& image, const std::string& name);

// How a process ended.
struct ExitStatus {
    bool finished = false;  // false: still running when the wait timed out
    bool signaled = false;  // ended by a signal (then `signal` is set, `code` is -1)
    int code = -1;          // exit code when it exited normally
    int signal = 0;
};
std::ostream& operator<<(std::ostream& out, const ExitStatus& s);

// A program a test runs beside the game: a Wine command, a tool that reads
// what the game left.
struct Command {
    Command(std::vector<std::string> argv, std::vector<std::pair<std::string, std::string>> env = {},
            std::string cwd = {}, std::string output = {}, bool append = false)
        : argv(std::move(argv)),
          env(std::move(env)),
          cwd(std::move(cwd)),
          output(std::move(output)),
          append(append) {}
    std::vector<std::string> argv;  // argv[0] is looked up on PATH
    // Added to (or replacing) the inherited environment.
    std::vector<std::pair<std::string, std::string>> env;
    std::string cwd;     // empty: the test's own working folder
    std::string output;  // its standard output and error; empty: thrown away
    bool append;         // added to `output` rather than replacing it
};
// Starts it in a process group of its own, which dies with the test process.
pid_t start(const Command& command);
// Waits for a process that start() started; at the time limit its whole group
// is killed, and the status says it had not finished.
ExitStatus waitFor(pid_t pid, Millis limit);
// start() and waitFor() in one.
ExitStatus run(const Command& command, Millis limit = Millis(60000));

// A private X server (Xvfb, 1024 x 768 at 24 bits, no TCP) on a display
// number of its own choosing, in a process group of its own, and a
// connection to it: its top-level windows and their pixels. Every Session
// with a display has one; a test that runs other programs on one (Wine, a
// setup program) makes its own. Throws when the server does not start; its
// output goes to xvfb.out and xvfb.err in `logFolder`. Ended with the object.
class Display {
public:
    explicit Display(const std::string& logFolder);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    const std::string& name() const { return name_; }  // ":N"
    _XDisplay* x() const { return x_; }                // for XTest input

    // A mapped top-level window, where it is on the screen.
    struct Window {
        unsigned long id = 0;   // 0: none
        std::string title;      // WM_NAME
        std::string className;  // the WM_CLASS name
        int left = 0, top = 0, width = 0, height = 0;
    };
    // The first mapped top-level window that `wanted` takes; id 0 when none.
    Window find(const std::function<bool(const Window&)>& wanted) const;
    // The game's 800 x 600 window, whose WM_CLASS name is `windowClass`; 0
    // when none is mapped.
    unsigned long gameWindow(const std::string& windowClass) const;
    // Waits for it; 0 on timeout.
    unsigned long waitForGameWindow(const std::string& windowClass, Millis timeout) const;
    // The pixels of a window, at its own size (800 x 600 for the game's),
    // whatever the server's pixel layout; empty when they cannot be read (the
    // window went).
    Image capture(unsigned long window) const;
    // Polls the pixels of the window `window` names (asked each time) every
    // 20 ms until `holds`, as waitForScreen below.
    Image waitForPicture(const std::function<unsigned long()>& window, const std::function<bool(const Image&)>& holds,
                         Millis timeout, Image* last = nullptr) const;
    // A key pressed and let go in a window, which is given the keyboard focus.
    void press(unsigned long window, KeySym key) const;
    // Polls the game window's pixels every 20 ms until `holds`; the image that
    // satisfied it, or an empty image on timeout (`last`, when given, gets
    // the last image seen either way).
    Image waitForScreen(const std::string& windowClass, const std::function<bool(const Image&)>& holds,
                        Millis timeout, Image* last = nullptr) const;

private:
    pid_t server_ = -1;
    std::string name_;
    _XDisplay* x_ = nullptr;
};

// What a wait found. Converts to testing::AssertionResult, so that
//   ASSERT_TRUE(game.awaitScreen("the menu", shown));
// stops a test that waited in vain with what it waited for, for how long, how
// the game stood, and where its last screen was kept.
struct Seen {
    bool found = false;
    Image image;          // the screen that satisfied awaitScreen, or the last one seen when a wait timed out
    std::string failure;  // empty when found
    explicit operator bool() const { return found; }
    operator testing::AssertionResult() const {
        return found ? testing::AssertionSuccess() : testing::AssertionFailure() << failure;
    }
};

// A sound call of the game, seen by the shim: play_sample, play_midi (a null
// tune too), stop_midi (also the library's own, e.g. at shutdown, and inside
// destroy_midi of the playing tune).
struct SoundCall {
    enum Kind { SAMPLE, MIDI, STOP } kind = SAMPLE;
    std::string file;  // the path it was loaded from, as the game passed it ("" if unknown or null)
    int volume = 0, pan = 0, frequency = 0;  // play_sample only
    int loop = 0;
};

struct Options {
    std::vector<std::string> args;  // extra command-line arguments for the game
    // Extra environment variables, added to (or replacing) the inherited ones.
    // An LD_PRELOAD given here is preloaded after the harness's shim.
    std::vector<std::pair<std::string, std::string>> env;
    bool noDisplay = false;  // start no X server and leave DISPLAY unset
    // Run this instead of the game executable (argv[0] first; e.g. an installed
    // launcher). `args` are appended. Empty: the game in the GameDir.
    std::vector<std::string> command;
    // Every rest() longer than 50 ms is scaled by this factor (0 makes it return
    // at once); the 50 ms paces of the menu and play loops stay real.
    double restScale = 1.0;
    // The WM_CLASS name of the game's window: Allegro's on X11; under Wine,
    // the program's file name ("tiro-ao-balao.exe").
    std::string windowClass = "allegro";
    // The X keyboard layout set before the game starts (setxkbmap's name,
    // e.g. "br"); empty: the server's own (US).
    std::string keyboardLayout;
};

// One run of the game in its own X server, started by the constructor, with the
// GameDir's root as working directory.
class Session {
public:
    explicit Session(GameDir& dir, Options options = {});
    ~Session();  // ends the game and the X server
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& display() const { return display_; }  // ":N", empty without display
    // Its X server, for a test that looks at other windows than the game's
    // (a message box); throws without a display.
    const Display& screen() const;

    // --- the window
    // Waits until the game's window (WM_CLASS name Options::windowClass) is mapped at 800 x 600,
    // then gives it the keyboard focus. False on timeout.
    bool waitForWindow(Millis timeout = Millis(10000));
    bool hasWindow();  // true while a mapped 800 x 600 game window exists
    // The class of the game's window (the second part of its WM_CLASS, the
    // one a desktop entry's StartupWMClass names); "" before waitForWindow found it.
    std::string windowClass();

    // --- input (XTest); keys by KeySym (XK_Down, XK_Return, XK_a, ...)
    void keyDown(KeySym key);
    void keyUp(KeySym key);
    void tap(KeySym key, Millis hold = Millis(150));  // held across several 50 ms polls, then a short gap
    void type(const std::string& lowerCaseText, Millis hold = Millis(150));  // letters, digits, spaces
    // Held keys act in every 50 ms pass. For exactly one action, press briefly
    // (shorter than a pass, so at most one poll sees it) and again until
    // `answered` holds; false if it still does not after `timeout`. Several keys
    // go down in the order given and up in the reverse order.
    bool pressUntil(const std::vector<KeySym>& keys, const std::function<bool()>& answered,
                    Millis timeout = Millis(3000), Millis hold = Millis(40));
    bool pressUntil(KeySym key, const std::function<bool()>& answered, Millis timeout = Millis(3000),
                    Millis hold = Millis(40)) {
        return pressUntil(std::vector<KeySym>{key}, answered, timeout, hold);
    }
    void moveTo(int x, int y);  // window coordinates
    void buttonDown(int button = 1);
    void buttonUp(int button = 1);

    // --- pixels
    Image capture();  // the 800 x 600 window area; empty when there is no window
    // Polls the screen (every 20 ms) until the predicate holds; returns the image
    // that satisfied it, or an empty image on timeout (`last`, when given, gets the
    // last image seen either way, for failure messages or screenshots).
    Image waitForScreen(const std::function<bool(const Image&)>& holds, Millis timeout = Millis(5000),
                        Image* last = nullptr);
    // The same, for a test that must see the screen: on a timeout the result
    // says so, naming `what` (e.g. "the menu with the box at Records"), and the
    // last screen is kept in the failure folder when the test fails.
    [[nodiscard]] Seen awaitScreen(const std::string& what, const std::function<bool(const Image&)>& holds,
                                   Millis timeout = Millis(5000));
    // Polls any other condition (the game's logs, its process) every 20 ms, and
    // reports a timeout in the same way, with the screen as it was then.
    [[nodiscard]] Seen awaitThat(const std::string& what, const std::function<bool()>& holds,
                                 Millis timeout = Millis(5000));

    // --- the process
    ExitStatus waitForExit(Millis timeout = Millis(10000));
    // Ends the X server under the running game, as a closed session does;
    // nothing can be captured or sent afterwards.
    void endDisplay();
    bool running();
    std::string stdoutText() const;
    std::string stderrText() const;

    // --- what the game did (read from the session's logs: callable at any time while it lives)
    // Message-box texts shown so far, exactly as the game passed them (the one
    // '\n' Allegro appends to a text not ending in one is taken off again).
    std::vector<std::string> messages() const;
    // Files the game tried to open (also failed attempts), in order, with
    // duplicates; paths inside the GameDir relative to it ("images/mira.bmp"),
    // others absolute as given.
    std::vector<std::string> openedFiles() const;
    bool opened(const std::string& relative) const;
    std::vector<SoundCall> soundCalls() const;

    // Where this session's output, logs and last screen are kept when its test
    // fails: a folder under the build tree named after the test.
    const std::string& failureFolder() const { return failureFolder_; }

private:
    std::string logFile(const char* name) const;
    void start();
    void startGame();
    void setKeyboardLayout();
    unsigned long findWindow();
    void focus();
    void sync();
    void keepLogs();
    std::string timedOut(const std::string& what, Millis timeout, const Image& last);
    void stopAll();

    GameDir& dir_;
    Options options_;
    std::string logDir_;
    std::string display_;
    std::unique_ptr<Display> screen_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    ExitStatus status_;
    _XDisplay* x_ = nullptr;
    unsigned long window_ = 0;  // the game's top-level window, 0 until seen
    Image lastScreen_;          // the last non-empty capture
    std::string failureFolder_;
    int timeouts_ = 0;
    static constexpr std::size_t kTimeoutScreensKept = 10;  // the latest waits in vain
    std::vector<std::pair<std::string, Image>> timeoutScreens_;
};

}  // namespace e2e
