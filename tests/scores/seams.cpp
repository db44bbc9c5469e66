/*
 * Replaces library, game and C library functions at link time, records their calls and lets a test
 * act inside them. reset_seams() clears the recordings and installs the hooks, among them
 * deliver_next(), which feeds the scripted presses one by one whenever the key buffer runs empty.
 * The C library replacements count their calls and either fail as arm_faults() ordered or pass on
 * to the real function. All state is global, so a test must begin with a reset.
 */
#include "seams.h"

#include "headless.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "scores/enter_key.h"

std::vector<std::string> events;
int sampleCount = 0;
std::vector<int> sampleArgs;
std::function<void()> onWait;
std::function<void(unsigned)> onRest;
std::vector<Press> script;
bool scriptOverrun = false;
std::vector<int> samplesAtPress;
std::vector<BITMAP*> screenAtPress;

namespace {

Faults faults;
int writeCalls = 0, fsyncCalls = 0, renameCalls = 0, fallocateCalls = 0;
std::size_t nextPress = 0;

// The library's or the C library's own definition of a function replaced here.
template <typename F>
F real(const char* name) {
    // RTLD_NEXT looks past this executable's own definition; a plain call by name would come back
    // to the replacement.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// True when this call is the one that is to fail.
bool fails(int& calls, int failingCall) {
    // The count is at least 1 when compared, so a failing call of 0 never matches.
    ++calls;
    if (calls != failingCall) return false;
    errno = faults.error;
    return true;
}

void deliver(const Press& press) {
    // Keys of the previous press go up first; those held now stay down until the next press or a
    // reset.
    key[KEY_SPACE] = key[KEY_BACKSPACE] = key[KEY_ENTER] = 0;
    for (int k : press.held) key[k] = 1;
    for (const Key& pressed : press.buffered) buffer_key(pressed.scancode, pressed.character);
    // Recorded before the code under test reads this press, so entry i shows the effect of the
    // presses before it.
    samplesAtPress.push_back(sampleCount);
    screenAtPress.push_back(copy_screen());
}

// The name entry found the buffer empty: the script's next press.
void deliver_next() {
    if (nextPress < script.size()) {
        deliver(script[nextPress++]);
    } else {
        scriptOverrun = true;
        // Without a closing Enter, an entry that wants more keys than the script has would never
        // end.
        deliver({{KEY_ENTER}, {(KEY_ENTER << 8) | 13}});
    }
}

}  // namespace

void arm_faults(const Faults& f) {
    faults = f;
    writeCalls = fsyncCalls = renameCalls = fallocateCalls = 0;
}

void reset_seams() {
    events.clear();
    sampleCount = 0;
    sampleArgs.clear();
    onWait = nullptr;
    onRest = nullptr;
    script.clear();
    scriptOverrun = false;
    samplesAtPress.clear();
    // The vector holds plain pointers, so the copies are destroyed before it is cleared.
    for (BITMAP* shot : screenAtPress) destroy_bitmap(shot);
    screenAtPress.clear();
    nextPress = 0;
    arm_faults({});
    key[KEY_SPACE] = key[KEY_BACKSPACE] = key[KEY_ENTER] = 0;
    reset_stand_ins();
    onMessage = [] { events.push_back("message"); };
    onEmptyBuffer = deliver_next;
    resources::reset();
}

void start_allegro() {
    start_headless_allegro();
    if (!screen) screen = create_bitmap_ex(32, 800, 600);
}

BITMAP* copy_screen() {
    BITMAP* shot = create_bitmap_ex(32, 800, 600);
    // Keeps the test's own copies from looking like pictures the screen failed to release.
    resources::ignore(shot);
    blit(screen, shot, 0, 0, 0, 0, 800, 600);
    return shot;
}

// --- Allegro

int play_sample(const SAMPLE*, int vol, int pan, int freq, int loop) {
    ++sampleCount;
    sampleArgs = {vol, pan, freq, loop};
    events.push_back("sample");
    return 0;
}

void rest(unsigned int ms) {
    // No time passes here, so a three-second pause costs a test nothing.
    events.push_back("rest " + std::to_string(ms));
    if (onRest) onRest(ms);
}

// --- the game's own Enter wait: the test sees the screen, then Enter is up

void wait_for_enter() {
    events.push_back("wait");
    if (onWait) onWait();
    // Leaves Enter up once the test's hook has looked at the screen.
    key[KEY_ENTER] = 0;
}

// --- the C library, for the high-score rewrite

extern "C" {

ssize_t write(int fd, const void* bytes, size_t count) {
    if (fails(writeCalls, faults.writeCall)) return -1;
    // With a limit of 3, a write of 10 bytes takes 3 and returns 3, so the caller has to loop for
    // the rest; 0 sets no limit.
    if (faults.shortWrite && count > faults.shortWrite) count = faults.shortWrite;
    return real<ssize_t (*)(int, const void*, size_t)>("write")(fd, bytes, count);
}

int fsync(int fd) {
    if (fails(fsyncCalls, faults.fsyncCall)) return -1;
    return real<int (*)(int)>("fsync")(fd);
}

int rename(const char* from, const char* to) noexcept {
    if (fails(renameCalls, faults.renameCall)) return -1;
    return real<int (*)(const char*, const char*)>("rename")(from, to);
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
    if (fails(fallocateCalls, faults.fallocateCall)) return -1;
    return real<int (*)(int, int, off_t, off_t)>("fallocate")(fd, mode, offset, length);
}

}  // extern "C"
