// What the score code asked of the library and the file system, recorded by
// link seams that replace the real functions in this executable, and the
// faults a test can make those calls meet. Message boxes and the key buffer go
// to the shared stand-ins (stand_ins.h), and what is loaded and released to
// the shared count (resource_count.h).
#pragma once

#include <allegro.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "resource_count.h"
#include "stand_ins.h"

// The order of the calls that shape what the player sees and hears.
// "rest 200", "sample", "message", "wait" (the Enter wait), ...
extern std::vector<std::string> events;
extern int sampleCount;              // play_sample calls
extern std::vector<int> sampleArgs;  // volume, pan, frequency, loop of the last call

// Pictures and sounds the code under test loaded or made and has not
// released since the last reset_seams().
struct HeldNow {
    std::size_t size() const { return resources::held().size(); }
    bool empty() const { return size() == 0; }
};
inline constexpr HeldNow live{};

// Called by the Enter wait seam, with the screen as the player sees it then.
extern std::function<void()> onWait;
// Called by the rest seam before it returns at once.
extern std::function<void(unsigned)> onRest;

// One press as the name entry meets it: the keys held at that moment (Space,
// Backspace, Enter) and what the keyboard buffer then holds, oldest first.
struct Key {
    Key(int code) : scancode(code >> 8), character(code & 0xff) {}  // (scancode << 8) | Latin-1 character
    Key(int scan, int typed) : scancode(scan), character(typed) {}  // any Unicode character
    int scancode;
    int character;
};
struct Press {
    std::vector<int> held;      // KEY_SPACE, KEY_BACKSPACE, KEY_ENTER
    std::vector<Key> buffered;  // what ureadkey() gives
};
// Delivered one at a time, each once the buffer is empty. When the script runs
// out, Enter ends the entry and `scriptOverrun` is set.
extern std::vector<Press> script;
extern bool scriptOverrun;
// The refusal count (play_sample calls) when each press was delivered, and a
// copy of the echo line the screen showed then.
extern std::vector<int> samplesAtPress;
extern std::vector<BITMAP*> screenAtPress;

// File system faults for the high-score rewrite: the Nth call (from 1) of the
// named function fails with `error`; 0 means never. `shortWrite` makes every
// write take at most that many bytes.
struct Faults {
    int writeCall = 0, fsyncCall = 0, renameCall = 0;
    int error = 0;
    std::size_t shortWrite = 0;
    int fallocateCall = 0;
};
// Sets the faults and starts counting the calls afresh.
void arm_faults(const Faults& faults);

// Puts every recording back to empty and releases the copies it holds.
void reset_seams();

// Allegro with no system driver, 32-bit colour, `screen` an 800 x 600 memory
// bitmap; once per process.
void start_allegro();

// A copy of the screen, which the count of held pictures leaves out.
BITMAP* copy_screen();
