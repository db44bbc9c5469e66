#include "seams.h"

#include "headless.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "scores/enter_key.h"

std::vector<std::string> events;
std::vector<std::string> messageTexts;
int sampleCount = 0;
std::vector<int> sampleArgs;
std::set<const void*> live;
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
std::deque<int> keyBuffer;

// The library's or the C library's own definition of a function replaced here.
template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// True when this call is the one that is to fail.
bool fails(int& calls, int failingCall) {
    ++calls;
    if (calls != failingCall) return false;
    errno = faults.error;
    return true;
}

void deliver(const Press& press) {
    key[KEY_SPACE] = key[KEY_BACKSPACE] = key[KEY_ENTER] = 0;
    for (int k : press.held) key[k] = 1;
    for (int code : press.buffered) keyBuffer.push_back(code);
    samplesAtPress.push_back(sampleCount);
    screenAtPress.push_back(copy_screen());
}

}  // namespace

void arm_faults(const Faults& f) {
    faults = f;
    writeCalls = fsyncCalls = renameCalls = fallocateCalls = 0;
}

void reset_seams() {
    events.clear();
    messageTexts.clear();
    sampleCount = 0;
    sampleArgs.clear();
    live.clear();
    onWait = nullptr;
    onRest = nullptr;
    script.clear();
    scriptOverrun = false;
    samplesAtPress.clear();
    for (BITMAP* shot : screenAtPress) destroy_bitmap(shot);
    screenAtPress.clear();
    nextPress = 0;
    keyBuffer.clear();
    arm_faults({});
    key[KEY_SPACE] = key[KEY_BACKSPACE] = key[KEY_ENTER] = 0;
}

void start_allegro() {
    start_headless_allegro();
    if (!screen) screen = create_bitmap_ex(32, 800, 600);
}

BITMAP* copy_screen() {
    BITMAP* shot = create_bitmap_ex(32, 800, 600);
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

void allegro_message(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    messageTexts.emplace_back(text);
    events.push_back("message");
}

void rest(unsigned int ms) {
    events.push_back("rest " + std::to_string(ms));
    if (onRest) onRest(ms);
}

int keypressed() {
    if (keyBuffer.empty()) {
        if (nextPress < script.size()) {
            deliver(script[nextPress++]);
        } else {
            scriptOverrun = true;
            deliver({{KEY_ENTER}, {(KEY_ENTER << 8) | 13}});
        }
    }
    return !keyBuffer.empty();
}

int readkey() {
    if (keyBuffer.empty()) return 0;
    const int code = keyBuffer.front();
    keyBuffer.pop_front();
    return code;
}

void clear_keybuf() { keyBuffer.clear(); }

BITMAP* load_bitmap(const char* filename, RGB* pal) {
    BITMAP* picture = real<BITMAP* (*)(const char*, RGB*)>("load_bitmap")(filename, pal);
    if (picture) live.insert(picture);
    return picture;
}

// A new picture's pixels are unset: make them visibly so.
BITMAP* create_bitmap(int width, int height) {
    BITMAP* picture = real<BITMAP* (*)(int, int)>("create_bitmap")(width, height);
    if (!picture) return nullptr;
    clear_to_color(picture, makecol(77, 66, 55));
    live.insert(picture);
    return picture;
}

void destroy_bitmap(BITMAP* picture) {
    live.erase(picture);
    real<void (*)(BITMAP*)>("destroy_bitmap")(picture);
}

SAMPLE* load_wav(const char* filename) {
    SAMPLE* sound = real<SAMPLE* (*)(const char*)>("load_wav")(filename);
    if (sound) live.insert(sound);
    return sound;
}

void destroy_sample(SAMPLE* sound) {
    live.erase(sound);
    real<void (*)(SAMPLE*)>("destroy_sample")(sound);
}

// --- the game's own Enter wait: the test sees the screen, then Enter is up

void wait_for_enter() {
    events.push_back("wait");
    if (onWait) onWait();
    key[KEY_ENTER] = 0;
}

// --- the C library, for the high-score rewrite

extern "C" {

ssize_t write(int fd, const void* bytes, size_t count) {
    if (fails(writeCalls, faults.writeCall)) return -1;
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
