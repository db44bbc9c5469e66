// Times the game's start-up and shutdown from outside, in the X server named by
// DISPLAY (a private one, with a black root window and no window manager):
//   start-up: from just before the process is started to the menu's first frame,
//             the first moment the background covers the window's top rows;
//   shutdown: from the press of Enter on Exit to the end of the process.
// Usage: startup_probe GAME_DIR RUNS
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The window sits at (0, 0) without a window manager. Before the first menu
// pass only black and the blue selection box are on screen; the box stays
// between x = 250 and 480, so these bands outside it turn from black only when
// the background is drawn.
bool background_shown(Display* x) {
    int lit = 0, total = 0;
    for (int y : {20, 120, 560}) {
        XImage* row = XGetImage(x, DefaultRootWindow(x), 0, y, 800, 1, AllPlanes, ZPixmap);
        if (!row) return false;
        for (int px = 0; px < 800; px += 8) {
            if (px >= 240 && px <= 490) continue;
            ++total;
            if ((XGetPixel(row, px, 0) & 0xffffff) != 0) ++lit;
        }
        XDestroyImage(row);
    }
    return lit * 4 >= total;  // a quarter of the samples lit: not a stray pixel
}

void hold(Display* x, KeySym key, int ms) {
    const KeyCode code = XKeysymToKeycode(x, key);
    XTestFakeKeyEvent(x, code, True, 0);
    XFlush(x);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    XTestFakeKeyEvent(x, code, False, 0);
    XFlush(x);
}

struct Run {
    double firstFrame = -1, shutdown = -1;
    int status = -1;
};

Run run_once(Display* x, const std::string& gameDir) {
    Run run;
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(gameDir.c_str()) != 0) _exit(127);
        // ALSA's complaints about the missing sound card are not ours to time.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl("./tiro-ao-balao", "tiro-ao-balao", static_cast<char*>(nullptr));
        _exit(127);
    }
    while (!background_shown(x)) {
        if (ms_since(start) > 20000) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    run.firstFrame = ms_since(start);
    // Keys reach the game while the pointer is over its window. Down twice
    // selects Exit; each key is held across several 50 ms passes.
    XTestFakeMotionEvent(x, -1, 400, 300, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    hold(x, XK_Down, 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    hold(x, XK_Down, 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const Clock::time_point exit = Clock::now();
    const KeyCode enter = XKeysymToKeycode(x, XK_Return);
    XTestFakeKeyEvent(x, enter, True, 0);
    XFlush(x);
    int status = 0;
    waitpid(pid, &status, 0);
    run.shutdown = ms_since(exit);
    XTestFakeKeyEvent(x, enter, False, 0);
    XFlush(x);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

void summary(const char* what, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    std::printf("%-24s median %7.1f ms   spread %7.1f ms (min %.1f, max %.1f)\n", what, median,
                values.back() - values.front(), values.front(), values.back());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s GAME_DIR RUNS\n", argv[0]);
        return 2;
    }
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const int runs = std::atoi(argv[2]);
    std::vector<double> firstFrames, shutdowns;
    for (int i = 1; i <= runs; ++i) {
        // Start each run from a black screen, as the server started.
        XClearArea(x, DefaultRootWindow(x), 0, 0, 0, 0, False);
        XSync(x, False);
        const Run run = run_once(x, argv[1]);
        if (run.firstFrame < 0 || run.status != 0) {
            std::fprintf(stderr, "run %d: the menu did not appear or the game did not end with 0 (%d)\n", i,
                         run.status);
            return 1;
        }
        std::printf("run %2d: first frame %7.1f ms, shutdown %6.1f ms\n", i, run.firstFrame, run.shutdown);
        firstFrames.push_back(run.firstFrame);
        shutdowns.push_back(run.shutdown);
    }
    summary("start to first frame:", firstFrames);
    summary("Exit to process end:", shutdowns);
    XCloseDisplay(x);
    return 0;
}
