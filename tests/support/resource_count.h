// The pictures, sounds and tunes that the code of a test executable loads or
// makes, and those it destroys, counted by link-time wrappers of the library's
// calls (-Wl,--wrap=load_bitmap and friends, set by the resource_count target).
// Pictures made with create_bitmap start in a marker colour, (77, 66, 55).
// The wrappers stand only between the executable's own calls and the library:
// what Allegro allocates and frees inside itself is not counted. Link this
// where no other seam defines the same functions.
//
// memcheck calls a handle that a global or the library still points at
// "reachable", not lost; these counts see it still held.
#pragma once

#include <string>
#include <vector>

namespace resources {

enum class Kind { PICTURE, SOUND, TUNE };

struct Held {
    Kind kind;
    const void* handle;
    std::string origin;  // the file as the caller named it, or how a picture was made
};

// Forgets everything counted so far.
void reset();

// A handle the test itself made, a copy of the screen say: no longer held,
// and its destroy neither counted nor a fault.
void ignore(const void* handle);

// What was loaded or made since reset() and is not destroyed, oldest first.
std::vector<Held> held();

// Successful loads of a file since reset(), by the path its caller passed.
int loads(const std::string& file);

// Mishandled handles, in the order they happened: a tune loaded while another
// is held (a program with one tune handle overwrote it), a sound loaded from a
// file that an earlier load of it still holds, a handle destroyed that was
// never loaded or made, or was destroyed already.
std::vector<std::string> faults();

// One line for each, as "tune sounds/z-velmora.mid", for test failures.
std::string describe(const std::vector<Held>& held);

}  // namespace resources
