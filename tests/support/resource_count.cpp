/*
 * Keeps a ledger of the Allegro handles a test executable holds. A load or create wrapper makes
 * the real call first and hands the result to loaded() or made(), which append it to `live`; a
 * destroy wrapper tells destroyed() first, which takes the entry out, and then makes the real
 * call. Faults are only noted as text, so the calling code carries on and the test asks for them
 * afterwards. The state is shared by the whole process and has no lock, so counts run on from one
 * test to the next until reset().
 */
#include "resource_count.h"

#include <allegro.h>

#include <algorithm>
#include <map>
#include <set>

namespace resources {

namespace {

// Kept in the order of loading and making, which last_held() and held() rely on.
std::vector<Held> live;
std::map<std::string, int> loadCounts;
std::vector<std::string> seenFaults;
// Handles whose next destroy is to be passed over; destroyed() removes each one as it meets it.
std::set<const void*> ignored;

const char* name(Kind kind) {
    switch (kind) {
        case Kind::PICTURE:
            return "picture";
        case Kind::SOUND:
            return "sound";
        case Kind::TUNE:
            return "tune";
    }
    return "?";
}

std::string line(const Held& h) { return std::string(name(h.kind)) + " " + h.origin; }

const Held* held_from(Kind kind, const std::string& file) {
    for (const Held& h : live) {
        if (h.kind == kind && h.origin == file) return &h;
    }
    return nullptr;
}

// Searches from the back, so a fault names the tune loaded most recently.
const Held* last_held(Kind kind) {
    for (auto h = live.rbegin(); h != live.rend(); ++h) {
        if (h->kind == kind) return &*h;
    }
    return nullptr;
}

// Checks a load against what is held, before it is counted.
void check_load(Kind kind, const std::string& file) {
    // Any tune still held is a fault, whatever its file; a sound is one only when the same path is
    // held, and a picture never is. Paths are compared as text, so two spellings of one file pass
    // as two files.
    if (kind == Kind::TUNE) {
        if (const Held* other = last_held(Kind::TUNE)) {
            seenFaults.push_back("tune " + file + " loaded while " + line(*other) + " was still held");
        }
    } else if (kind == Kind::SOUND && held_from(kind, file)) {
        seenFaults.push_back("sound " + file + " loaded again while an earlier load of it was still held");
    }
}

template <typename Handle>
Handle* loaded(Kind kind, const char* file, Handle* handle) {
    // A failed load leaves no trace: no entry, no count and no fault.
    if (!handle) return handle;
    const std::string origin = file ? file : "";
    // Has to come before the push_back, or the load would find itself already held.
    check_load(kind, origin);
    live.push_back({kind, handle, origin});
    ++loadCounts[origin];
    return handle;
}

// Skips check_load() and the load counts, so several things made in the same way can be held at
// once without a fault.
template <typename Handle>
Handle* made(Kind kind, Handle* handle, const std::string& how) {
    if (handle) live.push_back({kind, handle, how});
    return handle;
}

// Called before the real destroy, so that a handle reused by the next
// allocation is not taken for the old one.
void destroyed(Kind kind, const void* handle) {
    // erase() returns 1 for an ignored handle and forgets it in the same step, so a later
    // allocation at that address is counted as usual.
    if (!handle || ignored.erase(handle) > 0) return;
    auto at = std::find_if(live.begin(), live.end(),
                           [&](const Held& h) { return h.kind == kind && h.handle == handle; });
    if (at == live.end()) {
        seenFaults.push_back(std::string("a ") + name(kind) +
                             " destroyed that was not held (never loaded or made, or destroyed already)");
        return;
    }
    live.erase(at);
}

std::string size(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

}  // namespace

// Forgets handles without freeing them: destroying one that was made before the reset is then
// noted as a fault.
void reset() {
    live.clear();
    loadCounts.clear();
    seenFaults.clear();
    ignored.clear();
}

void ignore(const void* handle) {
    // The entry has to go here, because destroyed() returns early for an ignored handle and would
    // leave it listed as held.
    live.erase(std::remove_if(live.begin(), live.end(), [&](const Held& h) { return h.handle == handle; }),
               live.end());
    ignored.insert(handle);
}

std::vector<Held> held() { return live; }

int loads(const std::string& file) {
    // Looks up with find(), as operator[] would add an entry for a file that was never loaded.
    const auto found = loadCounts.find(file);
    return found == loadCounts.end() ? 0 : found->second;
}

std::vector<std::string> faults() { return seenFaults; }

std::string describe(const std::vector<Held>& all) {
    std::string text;
    for (const Held& h : all) text += line(h) + "\n";
    return text;
}

}  // namespace resources

using resources::Kind;

// The wrappers: the linker sends the executable's calls of NAME to __wrap_NAME,
// and __real_NAME to the library's NAME.
extern "C" {

// C linkage keeps these names unmangled, so that they match the symbols the linker's wrap option
// uses.
BITMAP* __real_load_bitmap(const char* file, RGB* palette);
BITMAP* __real_load_bmp(const char* file, RGB* palette);
BITMAP* __real_create_bitmap(int width, int height);
BITMAP* __real_create_bitmap_ex(int depth, int width, int height);
BITMAP* __real_create_sub_bitmap(BITMAP* parent, int x, int y, int width, int height);
void __real_destroy_bitmap(BITMAP* picture);
SAMPLE* __real_load_wav(const char* file);
SAMPLE* __real_load_sample(const char* file);
SAMPLE* __real_create_sample(int bits, int stereo, int frequency, int length);
void __real_destroy_sample(SAMPLE* sound);
MIDI* __real_load_midi(const char* file);
void __real_destroy_midi(MIDI* tune);

BITMAP* __wrap_load_bitmap(const char* file, RGB* palette) {
    return resources::loaded(Kind::PICTURE, file, __real_load_bitmap(file, palette));
}

BITMAP* __wrap_load_bmp(const char* file, RGB* palette) {
    return resources::loaded(Kind::PICTURE, file, __real_load_bmp(file, palette));
}

// A new picture's pixels are whatever the memory held: they are made visibly
// so, for a test to see a picture used before it was cleared.
BITMAP* __wrap_create_bitmap(int width, int height) {
    BITMAP* picture = __real_create_bitmap(width, height);
    // makecol() and create_bitmap() both follow the current colour depth, so the marker is packed
    // in the new picture's own format.
    if (picture) clear_to_color(picture, makecol(77, 66, 55));
    return resources::made(Kind::PICTURE, picture, "create_bitmap(" + resources::size(width, height) + ")");
}

// The pixels are left as they come: makecol() follows the global colour depth, which need not be
// `depth`.
BITMAP* __wrap_create_bitmap_ex(int depth, int width, int height) {
    return resources::made(
        Kind::PICTURE, __real_create_bitmap_ex(depth, width, height),
        "create_bitmap_ex(" + std::to_string(depth) + ", " + resources::size(width, height) + ")");
}

// Not painted with the marker, since a sub-bitmap shares its parent's pixels and clearing it would
// wipe part of the parent. It still has a handle of its own to destroy.
BITMAP* __wrap_create_sub_bitmap(BITMAP* parent, int x, int y, int width, int height) {
    return resources::made(Kind::PICTURE, __real_create_sub_bitmap(parent, x, y, width, height),
                           "create_sub_bitmap(" + resources::size(width, height) + ")");
}

void __wrap_destroy_bitmap(BITMAP* picture) {
    resources::destroyed(Kind::PICTURE, picture);
    __real_destroy_bitmap(picture);
}

SAMPLE* __wrap_load_wav(const char* file) {
    return resources::loaded(Kind::SOUND, file, __real_load_wav(file));
}

// Shares its kind with load_wav(), so a file loaded through one and then the other while still
// held is a fault too.
SAMPLE* __wrap_load_sample(const char* file) {
    return resources::loaded(Kind::SOUND, file, __real_load_sample(file));
}

SAMPLE* __wrap_create_sample(int bits, int stereo, int frequency, int length) {
    return resources::made(Kind::SOUND, __real_create_sample(bits, stereo, frequency, length),
                           "create_sample");
}

void __wrap_destroy_sample(SAMPLE* sound) {
    resources::destroyed(Kind::SOUND, sound);
    __real_destroy_sample(sound);
}

MIDI* __wrap_load_midi(const char* file) {
    return resources::loaded(Kind::TUNE, file, __real_load_midi(file));
}

void __wrap_destroy_midi(MIDI* tune) {
    resources::destroyed(Kind::TUNE, tune);
    __real_destroy_midi(tune);
}

}  // extern "C"
