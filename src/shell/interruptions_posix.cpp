#include "shell/interruptions.h"

#include <X11/Xlib.h>
#include <allegro.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGQUIT, SIGHUP};

// Indexed by signal number; written before the handlers are in place.
bool ignoredAtStart[NSIG];
struct sigaction libraryAnswer[NSIG];

std::atomic<int> saving{0};
std::atomic<int> deferred{0};  // the signal that came during the save, 0 for none
static_assert(std::atomic<int>::is_always_lock_free, "read and written in signal handlers");

// The library's own answer (or the system's default), as if ours had never
// been there. Async-signal-safe: sigaction and raise.
void answer_as_the_library(int signal) {
    sigaction(signal, &libraryAnswer[signal], nullptr);
    raise(signal);  // in a handler, delivered as soon as it returns
}

// A request held during a save, acted on by the game's own thread once it is
// over: the library shut down as its answer would, then the end the signal
// asks for. Not through the library's handler, which aborts instead when
// another of its threads holds its display lock at that moment.
void end_as_asked(int signal) {
    allegro_exit();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

void on_stop_request(int signal) {
    if (saving.load() > 0) {
        deferred.store(signal);
        return;
    }
    answer_as_the_library(signal);
}

// Xlib's own handler ends the program with exit(), whose clean-ups then shut
// the library down from whichever thread met the error, under the running
// game. Nothing can be drawn any more: once a save in progress is over, the
// program leaves at once.
int on_display_gone(Display*) {
    while (saving.load() > 0) usleep(10 * 1000);
    _exit(1);
}

}  // namespace

void note_ignored_interruptions() {
    for (int signal : kStopSignals) {
        struct sigaction now {};
        ignoredAtStart[signal] = sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
    }
}

void hold_interruptions_during_saves() {
    for (int signal : kStopSignals) {
        struct sigaction ours {};
        if (ignoredAtStart[signal]) {
            ours.sa_handler = SIG_IGN;
            sigaction(signal, &ours, nullptr);
            continue;
        }
        ours.sa_handler = on_stop_request;
        sigemptyset(&ours.sa_mask);
        sigaction(signal, &ours, &libraryAnswer[signal]);
    }
    XSetIOErrorHandler(on_display_gone);
}

SaveInProgress::SaveInProgress() { saving.fetch_add(1); }

SaveInProgress::~SaveInProgress() {
    if (saving.fetch_sub(1) != 1) return;
    if (const int signal = deferred.exchange(0)) end_as_asked(signal);
}
