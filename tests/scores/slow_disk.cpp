/*
 * Defines fsync, write and flock under the C library's own names, so that calls reach these first
 * and go on to the real ones through next(). The slow_disk functions set the delays and the
 * refusal that the three look up at each call. That state is ordinary process memory: a forked
 * child starts with a copy, and its changes and noted flushes stay its own.
 */
#include "slow_disk.h"

#include <dlfcn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace {

std::atomic<long> flushDelay{0}, writeDelay{0};  // milliseconds
std::atomic<bool> folderLocksRefused{false};
std::mutex flushedLock;
std::vector<std::string> flushed;

template <typename F>
F next(const char* name) {
    // RTLD_NEXT searches only the libraries after this one; a plain call by name could come
    // straight back here.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void wait(const std::atomic<long>& delay) {
    const long ms = delay;
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string path_of(int fd) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "fd " + std::to_string(fd);
}

}  // namespace

namespace slow_disk {

void set_delays(std::chrono::milliseconds flush, std::chrono::milliseconds write) {
    flushDelay = static_cast<long>(flush.count());
    writeDelay = static_cast<long>(write.count());
}

std::vector<std::string> take_flushed() {
    std::lock_guard<std::mutex> hold(flushedLock);
    std::vector<std::string> taken;
    taken.swap(flushed);
    return taken;
}

void refuse_folder_locks(bool refuse) { folderLocksRefused = refuse; }

}  // namespace slow_disk

extern "C" {

int fsync(int fd) {
    {
        // Noted before the real flush, so one that fails is listed too. The lock ends before the
        // sleep, which would otherwise hold up other threads.
        std::lock_guard<std::mutex> hold(flushedLock);
        flushed.push_back(path_of(fd));
    }
    wait(flushDelay);
    return next<int (*)(int)>("fsync")(fd);
}

ssize_t write(int fd, const void* bytes, size_t count) {
    struct stat st;
    if (writeDelay > 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) wait(writeDelay);
    return next<ssize_t (*)(int, const void*, size_t)>("write")(fd, bytes, count);
}

int flock(int fd, int operation) noexcept {
    struct stat st;
    // Tested as a bit, so LOCK_EX | LOCK_NB is refused as well; shared locks and unlocking pass.
    if (folderLocksRefused && (operation & LOCK_EX) && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EBADF;
        return -1;
    }
    return next<int (*)(int, int)>("flock")(fd, operation);
}

}  // extern "C"
