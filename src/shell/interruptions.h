// Requests to stop that come from outside the game: the signals SIGTERM,
// SIGINT, SIGQUIT and SIGHUP, and on X11 the display going away. A save of
// the high-score table that has begun is finished before any of them is
// acted on, so that a record the player was about to see kept is kept.
#pragma once

// Before the library is started: which of those signals the program was
// started with ignored (by nohup, or a shell's background job). They stay
// ignored: the library's answer to one would shut it down under the running
// game.
void note_ignored_interruptions();

// After the library is started: its answer to each of the others (shut down,
// then end as the signal would) waits for a save in progress; so does the end
// of the program when the display has gone, which then leaves with 1.
void hold_interruptions_during_saves();

// Held while the table is written. A request that came meanwhile is acted on
// when the save is over.
class SaveInProgress {
public:
    SaveInProgress();
    ~SaveInProgress();
    SaveInProgress(const SaveInProgress&) = delete;
    SaveInProgress& operator=(const SaveInProgress&) = delete;
};
