/*
 * Runs the game in a throwaway copy of its folder, usually on an Xvfb server of its own, so that a
 * GoogleTest can send it input and check its pixels, logs and exit. GameDir owns the copy, Display
 * the server and its X connection, and Session ties them to the game process and a temporary log
 * folder. X errors arrive in a callback, wait in the shared xFaults list and become exceptions in
 * Session::sync(). The display comes up before the game; at the end a failed test's logs are saved
 * before the processes and the log folder go.
 */
#include "harness.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace e2e {

namespace {

// The exact size a window must have, together with its class name, for Display::gameWindow() to
// take it as the game's.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr char kExecutable[] = "tiro-ao-balao";

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("e2e harness: " + what); }

void pause(Millis ms) { std::this_thread::sleep_for(ms); }

// Returns the resolved path of a new, uniquely named folder under TMPDIR, or under /tmp when
// TMPDIR is unset or empty. The caller has to delete it.
std::string makeTempDir(const char* prefix) {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) fail("cannot make a temporary folder from " + pattern);
    // Links in the path are resolved here because Session::openedFiles() compares logged paths
    // with the game's root as plain text.
    return fs::canonical(buffer.data()).string();
}

// A file that is missing or cannot be opened reads as an empty string, so a log nobody has written
// yet counts as empty. GameDir::read() fails instead.
std::string readWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each part must be ended by the separator; text after the last one is dropped. With '\n',
// "a\nb\nc" gives "a" and "b", so a log line still being written is left out until it is complete.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find(separator, begin)) != std::string::npos; begin = end + 1) {
        parts.push_back(text.substr(begin, end - begin));
    }
    return parts;
}

// An error the X server reported, kept until the Session call that caused it
// has synchronised with the server and can raise it.
struct XFault {
    ::Display* display;
    int code;
    int request;
    std::string text;
};
// Shared by all connections because Xlib has one error handler per process; the display in each
// entry tells whose error it is.
std::vector<XFault> xFaults;
// The extensions' names by their major request code, for each connection.
std::map<::Display*, std::map<int, std::string>> extensionNames;

// Asks for the names ahead of time, because recordXError() may not query the server when it needs
// them.
void learnExtensionNames(::Display* display) {
    int count = 0;
    char** names = XListExtensions(display, &count);
    for (int i = 0; i < count; ++i) {
        int major = 0, event = 0, error = 0;
        if (XQueryExtension(display, names[i], &major, &event, &error))
            extensionNames[display][major] = names[i];
    }
    if (names) XFreeExtensionList(names);
}

// Xlib calls this while a request is answered; it must make no request itself.
int recordXError(::Display* display, XErrorEvent* e) {
    // A window that vanished while we looked at it: the game closes its
    // window, and Allegro makes and drops windows of its own.
    if (e->error_code == BadWindow) return 0;
    // Both buffers start empty, so they are valid strings whatever Xlib puts in them.
    char error[256] = "", request[256] = "";
    XGetErrorText(display, e->error_code, error, sizeof error);
    const std::string number = std::to_string(e->request_code);
    // Core requests are looked up by their decimal number in Xlib's error database; number 73, for
    // example, falls back to "request 73" if the database has no name for it.
    XGetErrorDatabaseText(display, "XRequest", number.c_str(), ("request " + number).c_str(), request,
                          sizeof request);
    std::ostringstream text;
    text << error << " in ";
    const auto& extensions = extensionNames[display];
    // An extension has one major code for all its requests and tells them apart by the minor code,
    // so the text gives the extension's name and that minor number.
    const auto extension = extensions.find(e->request_code);
    if (extension != extensions.end()) {
        text << extension->second << " request " << int(e->minor_code);
    } else {
        text << request;
    }
    text << " on resource 0x" << std::hex << e->resourceid;
    // Throwing from here would unwind through Xlib's C code, so the error is stored and
    // Session::sync() throws it later.
    xFaults.push_back({display, e->error_code, e->request_code, text.str()});
    return 0;
}

// Asking a window that is being unmapped for its pixels or the focus meets
// the same vanishing as BadWindow does.
bool vanishing(const XFault& f) {
    // Both the error and the request must match: a BadMatch from any other request still counts as
    // a real error. Session::sync() also checks that the game window is gone before it drops one
    // of these.
    return (f.code == BadMatch || f.code == BadDrawable) &&
           (f.request == X_GetImage || f.request == X_SetInputFocus);
}

// Collects the process if it has ended and fills in `status`. Returns false, with `status`
// untouched, when WNOHANG finds it still running or when waitpid fails. After a true result the
// pid must not be waited for again, which is why callers keep a `reaped` flag.
bool reap(pid_t pid, int options, ExitStatus& status) {
    int raw = 0;
    if (waitpid(pid, &raw, options) != pid) return false;
    status.finished = true;
    status.signaled = WIFSIGNALED(raw);
    status.signal = status.signaled ? WTERMSIG(raw) : 0;
    // A process killed by a signal has no exit code and gets -1, so it cannot be mistaken for an
    // exit with 0.
    status.code = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return true;
}

// SIGTERM to the whole process group, then SIGKILL after a short grace.
void endGroup(pid_t pid, bool& reaped, ExitStatus& status) {
    // A pid of 0 or less means nothing was started; kill(-0) would signal the test's own process
    // group.
    if (pid <= 0) return;
    if (!reaped) {
        kill(-pid, SIGTERM);
        // Up to 100 checks 10 ms apart, so the process has about one second to end by itself.
        for (int i = 0; i < 100 && !reaped; ++i) {
            reaped = reap(pid, WNOHANG, status);
            if (!reaped) pause(Millis(10));
        }
    }
    // Sent even when the leader has already ended, since children it started may still be running
    // in the group.
    kill(-pid, SIGKILL);
    // SIGKILL cannot be ignored, so this wait may block; without it the process would remain as a
    // zombie.
    if (!reaped) reaped = reap(pid, 0, status);
}

// Builds the null-terminated array that exec expects. The pointers lead into `strings`, which must
// outlive the result and stay unchanged.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Runs `argv` in a new process group; stdout/stderr to the given files
// (added to them with `append`).
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> env, const std::string& cwd,
            const std::string& out, const std::string& err, int keepFd = -1, bool append = false) {
    // Both arrays are built before the fork, so the child does not have to allocate memory for
    // them.
    auto args = pointers(argv);
    auto vars = pointers(env);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) fail("fork failed");
    if (pid > 0) {
        // Parent and child both set the group, so it exists whichever of them runs first and a
        // following kill(-pid) finds it.
        setpgid(pid, pid);
        return pid;
    }
    setpgid(0, 0);
    // Dies with the test process, even when that one crashes or is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died between fork and prctl, no death signal will come any more; a changed
    // parent pid shows that, and the child leaves.
    if (getppid() != parent) _exit(126);
    const int mode = O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), mode, 0644);
    // When both streams go to one file, dup makes them share a file position; two separate opens
    // without O_APPEND would overwrite each other's text.
    int e = out == err ? dup(o) : open(err.c_str(), mode, 0644);
    // 126 stands for a failed preparation and 127 below for a failed exec, as in a shell. The
    // child must leave with _exit so that it does not run the test process's exit handlers.
    if (in < 0 || o < 0 || e < 0 || (!cwd.empty() && chdir(cwd.c_str()) != 0)) _exit(126);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    // Closes what the child inherited from the test, including the three descriptors just
    // duplicated. A leftover copy of a pipe's write end would keep its reader from seeing the end
    // of the data.
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keepFd) close(fd);
    }
    execvpe(args[0], args.data(), vars.data());
    _exit(127);
}

// The test's own environment with `added` put in.
std::map<std::string, std::string> environmentWith(
    const std::vector<std::pair<std::string, std::string>>& added) {
    // The map gives each name one value, so an added variable replaces an inherited one instead of
    // standing beside it.
    std::map<std::string, std::string> env;
    for (char** v = environ; *v; ++v) {
        std::string entry(*v);
        // Splits at the first '=', so a value may contain more of them: "A=b=c" becomes A with
        // "b=c".
        auto eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : added) env[name] = value;
    return env;
}

std::vector<std::string> entries(const std::map<std::string, std::string>& env) {
    std::vector<std::string> vars;
    for (const auto& [name, value] : env) vars.push_back(name + "=" + value);
    return vars;
}

}  // namespace

// ---------------------------------------------------------------- commands

pid_t start(const Command& command) {
    // Without an output file the command's stdout and stderr are discarded.
    const std::string output = command.output.empty() ? "/dev/null" : command.output;
    return spawn(command.argv, entries(environmentWith(command.env)), command.cwd, output, output, -1,
                 command.append);
}

// Polls every 10 ms until the process ends or the limit has passed. On a timeout the whole group
// is killed and the process collected.
ExitStatus waitFor(pid_t pid, Millis limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    ExitStatus status;
    while (!reap(pid, WNOHANG, status)) {
        if (std::chrono::steady_clock::now() > until) {
            kill(-pid, SIGKILL);
            // The result of the kill goes into a separate object, so the caller gets the unfilled
            // status and can tell a timeout from a command that ended.
            ExitStatus killed;
            reap(pid, 0, killed);
            return status;
        }
        pause(Millis(10));
    }
    return status;
}

ExitStatus run(const Command& command, Millis limit) { return waitFor(start(command), limit); }

// ---------------------------------------------------------------- GameDir

// As built: the table a game started from the build folder wrote there is
// replaced by the fresh one the generator made.
GameDir::GameDir() : GameDir(E2E_GAME_DIR) {
    // The delegated constructor has finished by now, so if this copy throws, the destructor still
    // runs and removes the folder.
    fs::copy_file(E2E_FRESH_TABLE, path("docs/Register_File.dat"), fs::copy_options::overwrite_existing);
}

GameDir::GameDir(const std::string& source) {
    if (!fs::is_directory(source)) fail("no game folder at " + source);
    root_ = makeTempDir("tiro-e2e-game");
    // Links are copied as links, so a file in the copy may still lead to one outside it; write()
    // takes care of that.
    fs::copy(source, root_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

GameDir::~GameDir() {
    // With an error code, remove_all reports a failure without throwing, which must not happen in
    // a destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string GameDir::path(const std::string& relative) const { return root_ + "/" + relative; }

std::string GameDir::executable() const { return path(kExecutable); }

bool GameDir::exists(const std::string& relative) const {
    // Looks at the entry itself without following it, so a link whose target is missing still
    // exists here.
    return fs::exists(fs::symlink_status(path(relative)));
}

void GameDir::remove(const std::string& relative) { fs::remove_all(path(relative)); }

void GameDir::write(const std::string& relative, const std::string& bytes) {
    fs::path file = path(relative);
    fs::create_directories(file.parent_path());
    fs::remove(file);  // a fresh file, never written through a link into the build
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    // Catches a failed open as well as a failed write, since both leave the stream in a failed
    // state. Bytes still in the buffer are not covered by this check.
    if (!out) fail("cannot write " + file.string());
}

std::string GameDir::read(const std::string& relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    if (!in) fail("cannot read " + path(relative));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---------------------------------------------------------------- pictures

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

std::ostream& operator<<(std::ostream& out, const ExitStatus& s) {
    // Checked first because the signal and the code mean something only once the process has
    // ended.
    if (!s.finished) return out << "still running";
    if (s.signaled) return out << "killed by signal " << s.signal << " (" << strsignal(s.signal) << ")";
    return out << "exit code " << s.code;
}

void savePng(const Image& image, const std::string& file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGB;
    // The pixel vector is handed to libpng as raw bytes; padding inside Rgb would shift the
    // colours of every following pixel.
    static_assert(sizeof(Rgb) == 3, "pixels are packed RGB");
    // A row stride of 0 tells libpng that the rows follow each other without gaps.
    if (!png_image_write_to_file(&png, file.c_str(), 0, image.pixels.data(), 0, nullptr)) {
        fail("cannot write " + file + ": " + png.message);
    }
}

void saveScreenshot(const Image& image, const std::string& name) {
    const fs::path folder = E2E_SCREENSHOT_DIR;
    fs::create_directories(folder);
    savePng(image, (folder / (name + ".png")).string());
}

// ---------------------------------------------------------------- Session

namespace {

// FAILURES/Suite.Test, and FAILURES/Suite.Test-2 for the test's second session.
std::string failureFolderOfThisTest() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside-a-test";
    // Parameterised tests have '/' in their names, which would otherwise create nested folders;
    // "Suite/0.Test" becomes "Suite_0.Test".
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
    }
    // Counts for the life of the test process, so a second session in the same test does not
    // delete or overwrite the first one's folder.
    static std::map<std::string, int> sessions;
    const int count = ++sessions[name];
    if (count > 1) name += "-" + std::to_string(count);
    return std::string(E2E_FAILURE_DIR) + "/" + name;
}

}  // namespace

Session::Session(GameDir& dir, Options options)
    : dir_(dir), options_(std::move(options)), failureFolder_(failureFolderOfThisTest()) {
    std::error_code ignored;
    fs::remove_all(failureFolder_, ignored);  // what an earlier run kept
    start();
}

Session::~Session() {
    // An exception on its way to GoogleTest is not counted as a failure yet.
    if (testing::Test::HasFailure() || std::uncaught_exceptions() > 0) keepLogs();
    stopAll();
}

// Runs from the destructor, so every standard exception is caught and turned into a test failure
// instead of ending the process.
void Session::keepLogs() {
    try {
        fs::create_directories(failureFolder_);
        for (const char* log : {"stdout", "stderr", "messages", "opened", "sounds", "xvfb.err"}) {
            // Which logs exist depends on how far the session got; one that is missing is skipped.
            std::error_code absent;
            fs::copy_file(logFile(log), failureFolder_ + "/" + log, fs::copy_options::overwrite_existing,
                          absent);
        }
        for (const auto& [file, screen] : timeoutScreens_) savePng(screen, file);
        // If the window is already gone, the last picture that capture() stored is used instead.
        const Image now = x_ ? capture() : Image{};
        const Image& last = now.empty() ? lastScreen_ : now;
        if (!last.empty()) savePng(last, failureFolder_ + "/last-screen.png");
        ADD_FAILURE() << "the game's output, its logs and its last screen are kept in " << failureFolder_;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the logs of the failed session could not be kept in " << failureFolder_ << ": "
                      << e.what();
    }
}

std::string Session::logFile(const char* name) const { return logDir_ + "/" + name; }

void Session::start() {
    // The folder comes first because the server's output, the game's logs and the xmessage program
    // all go into it.
    logDir_ = makeTempDir("tiro-e2e-session");
    fs::create_directories(logFile("bin"));
    // startGame() puts this bin folder first in PATH, so a game that calls xmessage by name gets
    // this program.
    fs::copy_file(E2E_XMESSAGE, logFile("bin/xmessage"));
    try {
        if (!options_.noDisplay) {
            screen_ = std::make_unique<Display>(logDir_);
            display_ = screen_->name();
            x_ = screen_->x();
            setKeyboardLayout();
        }
        // Started last: the game needs the display's name in its environment and should meet the
        // chosen keyboard layout from its first key.
        startGame();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the processes and
        // the folder are cleared away here.
        stopAll();
        throw;
    }
}

Display::Display(const std::string& logFolder) {
    const std::string out = logFolder + "/xvfb.out", err = logFolder + "/xvfb.err";
    int ready[2];
    if (pipe(ready) != 0) fail("pipe failed");
    // With -displayfd, Xvfb picks a free display number itself and writes it to the pipe once it
    // is ready, so test processes running side by side do not compete for a number.
    server_ = spawn(
        {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
        {"PATH=" + std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin")}, "", out, err, ready[1]);
    // The parent must give up its write end; otherwise read() would not see the end of the pipe if
    // Xvfb died, and the loop would wait out its timeout.
    close(ready[1]);
    std::string number;
    // Reading stops at the newline, at the end of the pipe or after 10 seconds without a byte. The
    // output "99\n" gives the name ":99".
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    bool reaped = false;
    ExitStatus ignored;
    if (number.empty()) {
        // A throwing constructor gets no destructor call, so the server is ended by hand here and
        // below.
        endGroup(server_, reaped, ignored);
        fail("Xvfb did not start: " + readWhole(err));
    }
    name_ = ":" + number;
    XSetErrorHandler(recordXError);
    x_ = XOpenDisplay(name_.c_str());
    if (!x_) {
        endGroup(server_, reaped, ignored);
        fail("cannot connect to " + name_);
    }
    learnExtensionNames(x_);
}

Display::~Display() {
    // Drops this connection's entries, because a later connection may get the same address and
    // would inherit them.
    for (auto f = xFaults.begin(); f != xFaults.end();) f = f->display == x_ ? xFaults.erase(f) : f + 1;
    extensionNames.erase(x_);
    // The connection closes before the server is ended; by default Xlib exits the whole process
    // when it finds its server gone.
    XCloseDisplay(x_);
    bool reaped = false;
    ExitStatus ignored;
    endGroup(server_, reaped, ignored);
}

// Checks the root's direct children and returns the first viewable one that `wanted` accepts, or a
// Window without an id. A window may vanish between two of these requests; the call then fails and
// its BadWindow is ignored by recordXError().
Display::Window Display::find(const std::function<bool(const Window&)>& wanted) const {
    ::Window root = DefaultRootWindow(x_), parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found;
    if (!XQueryTree(x_, root, &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count && !found.id; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(x_, children[i], &a) || a.map_state != IsViewable) continue;
        Window w;
        w.id = children[i];
        w.width = a.width;
        w.height = a.height;
        char* title = nullptr;
        if (XFetchName(x_, w.id, &title) && title) {
            w.title = title;
            XFree(title);
        }
        XClassHint hint{};
        if (XGetClassHint(x_, w.id, &hint)) {
            // className takes the hint's res_name, whereas Session::windowClass() returns
            // res_class; the two may differ for one window.
            if (hint.res_name) w.className = hint.res_name;
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
        }
        ::Window child = 0;
        // Turns the window's own corner (0, 0) into its position on the screen.
        XTranslateCoordinates(x_, w.id, root, 0, 0, &w.left, &w.top, &child);
        if (wanted(w)) found = w;
    }
    if (children) XFree(children);
    return found;
}

unsigned long Display::gameWindow(const std::string& windowClass) const {
    return find([&](const Window& w) {
               return w.className == windowClass && w.width == kWidth && w.height == kHeight;
           })
        .id;
}

// Returns 0 on a timeout. The window is looked for before the clock is checked, so even a timeout
// of 0 makes one attempt.
unsigned long Display::waitForGameWindow(const std::string& windowClass, Millis timeout) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    unsigned long window = 0;
    while (!(window = gameWindow(windowClass)) && std::chrono::steady_clock::now() <= until)
        pause(Millis(20));
    return window;
}

namespace {
// Counts the zero bits below a colour mask: 0xff0000 gives 16, 0xff gives 0. An empty mask also
// gives 0 instead of looping forever.
int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
}  // namespace

// Returns an empty image for window 0 and for a window that closes or is unmapped before its
// pixels arrive, so callers can simply try again.
Image Display::capture(unsigned long window) const {
    XWindowAttributes a{};
    if (!window || !XGetWindowAttributes(x_, window, &a)) return {};
    XImage* shot = XGetImage(x_, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!shot) return {};
    Image image;
    image.width = a.width;
    image.height = a.height;
    image.pixels.resize(static_cast<std::size_t>(a.width) * a.height);
    const int rs = shiftOf(shot->red_mask), gs = shiftOf(shot->green_mask), bs = shiftOf(shot->blue_mask);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            unsigned long p = XGetPixel(shot, x, y);
            // Each mask picks one channel and the shift moves it down to 0..255; with a green mask
            // of 0xff00, pixel 0x123456 gives 0x34.
            image.pixels[static_cast<std::size_t>(y) * a.width + x] =
                Rgb{std::uint8_t((p & shot->red_mask) >> rs), std::uint8_t((p & shot->green_mask) >> gs),
                    std::uint8_t((p & shot->blue_mask) >> bs)};
        }
    }
    XDestroyImage(shot);
    return image;
}

void Display::press(unsigned long window, KeySym key) const {
    XSetInputFocus(x_, window, RevertToPointerRoot, CurrentTime);
    const KeyCode code = XKeysymToKeycode(x_, key);
    XTestFakeKeyEvent(x_, code, True, CurrentTime);
    // Sends the press out before the pause; left in Xlib's buffer, it would reach the server
    // together with the release and the key would not be held.
    XSync(x_, False);
    pause(Millis(100));
    XTestFakeKeyEvent(x_, code, False, CurrentTime);
    XSync(x_, False);
}

Image Display::waitForScreen(const std::string& windowClass, const std::function<bool(const Image&)>& holds,
                             Millis timeout, Image* last) const {
    return waitForPicture([&] { return gameWindow(windowClass); }, holds, timeout, last);
}

Image Display::waitForPicture(const std::function<unsigned long()>& window,
                              const std::function<bool(const Image&)>& holds, Millis timeout, Image* last) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The window is asked for again on every round, because it may appear late or be replaced
        // during the wait.
        Image image = capture(window());
        const bool done = !image.empty() && holds(image);
        // Stored on each round, so after a timeout the caller still has the last picture, which is
        // empty if there was no window.
        if (last) *last = image;
        if (done) return image;
        if (std::chrono::steady_clock::now() > until) return {};
        pause(Millis(20));
    }
}

void Session::startGame() {
    std::map<std::string, std::string> env = environmentWith({});
    // Without a display the inherited DISPLAY must go too, or the game would open its window on
    // the desktop of whoever runs the tests.
    env.erase("DISPLAY");
    if (!options_.noDisplay) env["DISPLAY"] = display_;
    // C++17 evaluates the right side first, so the env["PATH"] on the left cannot create the entry
    // that count() looks for.
    env["PATH"] = logFile("bin") + (env.count("PATH") ? ":" + env["PATH"] : ":/usr/bin:/bin");
    env["LD_PRELOAD"] = E2E_SHIM;
    env["E2E_LOG_DIR"] = logDir_;
    env["E2E_OPEN_LOG"] = logFile("opened");
    env["E2E_SOUND_LOG"] = logFile("sounds");
    env["E2E_MESSAGE_LOG"] = logFile("messages");
    env["E2E_REST_SCALE"] = std::to_string(options_.restScale);
    for (const auto& [name, value] : options_.env) {
        // The session's variables come last and replace those above, except LD_PRELOAD: there the
        // shim stays first and the given value is added after it.
        env[name] = name == "LD_PRELOAD" ? std::string(E2E_SHIM) + ":" + value : value;
    }
    std::vector<std::string> argv =
        options_.command.empty() ? std::vector<std::string>{dir_.executable()} : options_.command;
    // The arguments are appended in both cases, to the game's own executable or to the command
    // that replaces it.
    argv.insert(argv.end(), options_.args.begin(), options_.args.end());
    pid_ = spawn(argv, entries(env), dir_.root(), logFile("stdout"), logFile("stderr"));
}

// Set while the display's own connection is open: Xvfb goes back to its own
// layout whenever its last client leaves.
void Session::setKeyboardLayout() {
    if (options_.keyboardLayout.empty()) return;
    const ExitStatus set =
        run(Command({"setxkbmap", "-display", display_, options_.keyboardLayout}, {}, "", logFile("setxkbmap.out")));
    if (!set.finished || set.code != 0)
        fail("setxkbmap " + options_.keyboardLayout + " failed: " + readWhole(logFile("setxkbmap.out")));
}

void Session::endDisplay() {
    // x_ is borrowed from the Display, so it is cleared before the Display closes the connection.
    x_ = nullptr;
    window_ = 0;
    screen_.reset();
}

void Session::stopAll() {
    // The game ends before its display, so that it does not lose the X server while still running.
    endGroup(pid_, reaped_, status_);
    endDisplay();
    if (!logDir_.empty()) {
        std::error_code error;
        fs::remove_all(logDir_, error);
    }
}

// ---------------------------------------------------------------- window

unsigned long Session::findWindow() { return screen_ ? screen_->gameWindow(options_.windowClass) : 0; }

const Display& Session::screen() const {
    if (!screen_) fail("no display in this session");
    return *screen_;
}

bool Session::hasWindow() { return findWindow() != 0; }

std::string Session::windowClass() {
    XClassHint hint{};
    if (!window_ || !XGetClassHint(x_, window_, &hint)) return "";
    const std::string windowClass = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return windowClass;
}

bool Session::waitForWindow(Millis timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    // window_ remembers the window found here for focus, pointer and class queries, while
    // capture() looks it up again each time.
    while (!(window_ = findWindow())) {
        if (std::chrono::steady_clock::now() > until) return false;
        pause(Millis(20));
    }
    focus();
    return true;
}

void Session::focus() {
    if (!x_) fail("no display in this session");
    // Without a window the focus stays where it is and the call still synchronises.
    if (!window_) window_ = findWindow();
    if (window_) XSetInputFocus(x_, window_, RevertToPointerRoot, CurrentTime);
    sync();
}

// Waits until the server has handled every request sent so far, then raises
// the first error it reported about them.
void Session::sync() {
    XSync(x_, False);
    // All of this connection's errors are taken out of the list before one is raised, so an
    // exception leaves none behind to surface in an unrelated later call. The copy also keeps the
    // loop below valid while findWindow() makes requests that may add new errors.
    std::vector<XFault> mine;
    for (auto f = xFaults.begin(); f != xFaults.end();) {
        if (f->display == x_) {
            mine.push_back(*f);
            f = xFaults.erase(f);
        } else {
            ++f;
        }
    }
    for (const XFault& f : mine) {
        if (vanishing(f) && !findWindow()) continue;
        fail("X error: " + f.text);
    }
}

// ---------------------------------------------------------------- input

void Session::keyDown(KeySym key) {
    // XTest events go to whatever has the focus, so each input method sets it first.
    focus();
    XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, key), True, CurrentTime);
    sync();
}

void Session::keyUp(KeySym key) {
    focus();
    XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, key), False, CurrentTime);
    sync();
}

void Session::tap(KeySym key, Millis hold) {
    keyDown(key);
    // The key stays down for a while because a game that polls the keyboard could miss a press and
    // release that come at once.
    pause(hold);
    keyUp(key);
    pause(Millis(80));
}

void Session::type(const std::string& text, Millis hold) {
    for (char c : text) {
        const char name[2] = {c, '\0'};
        // XStringToKeysym expects a keysym's name. For letters and digits that is the character
        // itself, but a space is called "space", so it is handled separately.
        tap(c == ' ' ? XK_space : XStringToKeysym(name), hold);
    }
}

// Presses the keys together again and again until `answered` is true, for a game that may not be
// reading the keyboard yet. The action may therefore be triggered more than once, and `answered`
// must stay true once it has happened.
bool Session::pressUntil(const std::vector<KeySym>& keys, const std::function<bool()>& answered,
                         Millis timeout, Millis hold) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        for (KeySym key : keys) keyDown(key);
        pause(hold);
        // Released in reverse order, so a modifier listed first, such as Shift, is held until the
        // other keys are up.
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) keyUp(*key);
        // A pass that saw the key may still be drawing or writing its log.
        for (int i = 0; i < 8; ++i) {
            if (answered()) return true;
            pause(Millis(20));
        }
    }
    // One last check after the time is up; with a timeout of 0 it is the only one, and no key is
    // pressed.
    return answered();
}

void Session::moveTo(int x, int y) {
    focus();
    int rootX = x, rootY = y;
    Window child = 0;
    // XTest wants screen coordinates. For a window at (112, 84), the point (10, 20) becomes (122,
    // 104); without a window x and y are taken as screen coordinates.
    if (window_) XTranslateCoordinates(x_, window_, DefaultRootWindow(x_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(x_, DefaultScreen(x_), rootX, rootY, CurrentTime);
    sync();
}

void Session::buttonDown(int button) {
    focus();
    XTestFakeButtonEvent(x_, button, True, CurrentTime);
    sync();
}

void Session::buttonUp(int button) {
    focus();
    XTestFakeButtonEvent(x_, button, False, CurrentTime);
    sync();
}

// ---------------------------------------------------------------- pixels

Image Session::capture() {
    const Window window = findWindow();
    if (!window) return {};
    Image image = screen_->capture(window);
    sync();  // raises an error the server reported, unless the window was just closed
    // Kept for failure reports, which may be written after the window has closed.
    if (!image.empty()) lastScreen_ = image;
    return image;
}

// Works like Display::waitForPicture() but goes through Session::capture(), so X errors are raised
// during the wait and lastScreen_ stays current.
Image Session::waitForScreen(const std::function<bool(const Image&)>& holds, Millis timeout, Image* last) {
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Image image = capture();
        bool done = !image.empty() && holds(image);
        if (last) *last = image;
        if (done) return image;
        if (std::chrono::steady_clock::now() > until) return {};
        pause(Millis(20));
    }
}

Seen Session::awaitScreen(const std::string& what, const std::function<bool(const Image&)>& holds,
                          Millis timeout) {
    Seen seen;
    Image last;
    seen.image = waitForScreen(holds, timeout, &last);
    seen.found = !seen.image.empty();
    if (!seen.found) {
        // On failure the caller gets the last picture that did not match, so `found`, not an empty
        // image, tells success from failure.
        seen.image = last;
        seen.failure = timedOut(what, timeout, last);
    }
    return seen;
}

Seen Session::awaitThat(const std::string& what, const std::function<bool()>& holds, Millis timeout) {
    Seen seen;
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!(seen.found = holds()) && std::chrono::steady_clock::now() <= until) pause(Millis(20));
    if (seen.found) return seen;  // nobody looks at the screen of a condition that held
    if (x_) seen.image = capture();
    seen.failure = timedOut(what, timeout, seen.image.empty() ? lastScreen_ : seen.image);
    return seen;
}

// The failure text of a wait in vain. Its last screen goes to the failure
// folder if the test fails: a wait in vain may be one try of several.
std::string Session::timedOut(const std::string& what, Millis timeout, const Image& last) {
    std::ostringstream text;
    text << "waited " << timeout.count() << " ms in vain for " << what << "; the game is ";
    // A timeout of 0 makes this a quick check, which also collects the game if it has just ended.
    const ExitStatus status = waitForExit(Millis(0));
    if (status.finished) {
        text << "over (" << status << ")";
    } else {
        text << "running";
    }
    const std::vector<std::string> shown = messages();
    if (!shown.empty()) text << "; messages shown: " << testing::PrintToString(shown);
    if (last.empty()) {
        text << "; it shows no window";
    } else {
        const std::string file = failureFolder_ + "/timeout-" + std::to_string(++timeouts_) + ".png";
        // The oldest picture makes room once the limit is reached. timeouts_ keeps counting, so
        // file names are not used twice.
        if (timeoutScreens_.size() == kTimeoutScreensKept) timeoutScreens_.erase(timeoutScreens_.begin());
        // The picture stays in memory here; keepLogs() writes it to disk.
        timeoutScreens_.emplace_back(file, last);
        text << "; its last screen is kept as " << file;
    }
    return text.str();
}

// ---------------------------------------------------------------- process

ExitStatus Session::waitForExit(Millis timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    // A collected process is not waited for again: reaped_ and status_ hold the result, and
    // endGroup() relies on the same flag.
    while (pid_ > 0 && !reaped_) {
        reaped_ = reap(pid_, WNOHANG, status_);
        if (reaped_ || std::chrono::steady_clock::now() > until) break;
        pause(Millis(10));
    }
    return status_;
}

bool Session::running() { return !waitForExit(Millis(0)).finished; }

std::string Session::stdoutText() const { return readWhole(logFile("stdout")); }

std::string Session::stderrText() const { return readWhole(logFile("stderr")); }

// ---------------------------------------------------------------- logs

std::vector<std::string> Session::messages() const {
    // Messages end with a null byte because their text may contain line breaks. One final newline
    // is removed, so "Hello\n" is returned as "Hello".
    std::vector<std::string> texts = split(readWhole(logFile("messages")), '\0');
    for (auto& text : texts) {
        if (!text.empty() && text.back() == '\n') text.pop_back();
    }
    return texts;
}

std::vector<std::string> Session::openedFiles() const {
    std::vector<std::string> files = split(readWhole(logFile("opened")), '\n');
    const std::string inside = dir_.root() + "/";
    // Paths inside the game folder become relative to it: with a root of /tmp/g, both
    // "/tmp/g/docs/a" and "././docs/a" become "docs/a". Other paths stay as they were logged.
    for (auto& file : files) {
        if (file.compare(0, inside.size(), inside) == 0) file.erase(0, inside.size());
        while (file.compare(0, 2, "./") == 0) file.erase(0, 2);
    }
    return files;
}

bool Session::opened(const std::string& relative) const {
    for (const auto& file : openedFiles()) {
        if (file == relative) return true;
    }
    return false;
}

std::vector<SoundCall> Session::soundCalls() const {
    std::vector<SoundCall> calls;
    for (const auto& line : split(readWhole(logFile("sounds")), '\n')) {
        // split() drops whatever follows the last separator, so a tab is added to keep the final
        // field. "M\ta.mid\t1" then gives three fields instead of two.
        std::vector<std::string> f = split(line + "\t", '\t');
        SoundCall call;
        // The first field names the kind of call and the number of fields must fit it; other lines
        // are skipped. A numeric field that does not start with a number makes std::stoi throw.
        if (f.size() == 6 && f[0] == "S") {
            call.kind = SoundCall::SAMPLE;
            call.file = f[1];
            call.volume = std::stoi(f[2]);
            call.pan = std::stoi(f[3]);
            call.frequency = std::stoi(f[4]);
            call.loop = std::stoi(f[5]);
        } else if (f.size() == 1 && f[0] == "X") {
            call.kind = SoundCall::STOP;
        } else if (f.size() == 3 && f[0] == "M") {
            call.kind = SoundCall::MIDI;
            call.file = f[1];
            call.loop = std::stoi(f[2]);
        } else {
            continue;
        }
        calls.push_back(call);
    }
    return calls;
}

}  // namespace e2e
