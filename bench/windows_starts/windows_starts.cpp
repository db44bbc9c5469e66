// Starts the Windows program under Wine again and again, each time from a
// fresh copy of the tests' Wine prefix and a fresh unpacking of its zip, in a
// private X server, several at a time, and counts the starts that reach the
// menu (the window shown, the box on New game). Not a test: it takes minutes.
// A start that shows no window keeps the backtraces of its threads, their
// frames named, in windows_starts-kept/start-N.txt beside this program.
//   taskset -c 0,1 build/bench/windows_starts [STARTS [AT_A_TIME]]   (200, 6)
// The last line says how many of the starts reached the menu; the exit code
// is 0 only when all of them did.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "expected.h"
#include "harness.h"
#include "window.h"
#include "wine_game.h"

namespace {

namespace fs = std::filesystem;
using e2e::Millis;

enum Outcome { REACHED_MENU = 0, NO_WINDOW = 1, NO_MENU = 2, BROKEN = 3 };

const char* described(int outcome) {
    switch (outcome) {
        case REACHED_MENU: return "the menu";
        case NO_WINDOW: return "no window";
        case NO_MENU: return "a window without the menu";
        default: return "could not be set up";
    }
}

// One start, in a child process of its own: the harness and Wine keep state
// that one process should not share between starts.
int one_start(const std::string& kept) {
    try {
        char pattern[] = "/tmp/tiro-elsewhere-XXXXXX";
        if (!mkdtemp(pattern)) return BROKEN;
        const std::string elsewhere = pattern;
        int outcome = REACHED_MENU;
        {
            wine::Prefix prefix;
            wine::Unpacked zip;
            e2e::Session game(zip.dir(), wine::options(prefix, zip.program(), elsewhere));
            // The tests' own limits for a busy machine.
            if (!game.waitForWindow(Millis(60000))) {
                outcome = NO_WINDOW;
                fs::create_directories(fs::path(kept).parent_path());
                wine::keep_backtraces(prefix, kept);
                std::printf("  a start kept its threads in %s\n", kept.c_str());
            } else if (game.waitForScreen([](const e2e::Image& i) { return box_entry(i) == expected::NEW_GAME; },
                                          Millis(30000))
                           .empty()) {
                outcome = NO_MENU;
            }
        }
        fs::remove_all(elsewhere);
        return outcome;
    } catch (const std::exception& e) {
        std::printf("  %s\n", e.what());
        return BROKEN;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int starts = argc > 1 ? std::atoi(argv[1]) : 200;
    const int atATime = argc > 2 ? std::atoi(argv[2]) : 6;
    if (starts < 1 || atATime < 1) {
        std::fprintf(stderr, "usage: %s [STARTS [AT_A_TIME]]\n", argv[0]);
        return 2;
    }
    if (!wine::make_template(WINE_PREFIX_TEMPLATE, std::string(WINE_PREFIX_TEMPLATE) + ".log")) {
        std::fprintf(stderr, "cannot make the Wine prefix %s\n", WINE_PREFIX_TEMPLATE);
        return 2;
    }
    std::fflush(stdout);

    const std::string kept = fs::path(argv[0]).parent_path().string() + "/windows_starts-kept";
    const auto began = std::chrono::steady_clock::now();
    std::map<int, int> counts;
    int started = 0, running = 0;
    while (started < starts || running > 0) {
        if (started < starts && running < atATime) {
            const pid_t child = fork();
            if (child == 0) _exit(one_start(kept + "/start-" + std::to_string(started + 1) + ".txt"));
            if (child < 0) {
                std::perror("fork");
                return 2;
            }
            ++started;
            ++running;
            continue;
        }
        int status = 0;
        if (wait(&status) < 0) break;
        --running;
        const int outcome = WIFEXITED(status) ? WEXITSTATUS(status) : BROKEN;
        ++counts[outcome];
        const int done = counts[REACHED_MENU] + counts[NO_WINDOW] + counts[NO_MENU] + counts[BROKEN];
        std::printf("start %d of %d: %s\n", done, starts, described(outcome));
        std::fflush(stdout);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    for (const auto& [outcome, count] : counts) {
        if (outcome != REACHED_MENU && count > 0) std::printf("%d: %s\n", count, described(outcome));
    }
    std::printf("%d of %d starts reached the menu, %d at a time, in %.0f s\n", counts[REACHED_MENU], starts, atATime,
                seconds);
    return counts[REACHED_MENU] == starts ? 0 : 1;
}
