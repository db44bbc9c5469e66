#include "scores/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// mkstemp's six random letters and digits.
constexpr char kTemporarySuffix[] = ".XXXXXX";

std::string folder_of(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Without this the rename itself may not survive a power cut.
void sync_folder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

mode_t creation_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

enum class Replaced { YES, FAILED, NOT_POSSIBLE };

// Writes `bytes` into a new file beside `real`, gives it the old file's
// identity (or, with no old file, what a plain open would have given) and
// renames it over `real`: whatever fails or crashes midway, the file holds
// either all the old bytes or all the new ones. NOT_POSSIBLE, with nothing
// left behind, when the folder takes no new file from this user or the new
// file cannot get the old owner, group or mode; FAILED when a step after
// that fails (a full disk), the old file untouched.
Replaced replace_file(const std::string& real, const std::string& bytes, const struct stat* old) {
    std::string temporary = real + kTemporarySuffix;
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return errno == EACCES || errno == EPERM ? Replaced::NOT_POSSIBLE : Replaced::FAILED;
    struct stat made;
    bool identity = fstat(fd, &made) == 0;
    if (old) {
        if (identity && (made.st_uid != old->st_uid || made.st_gid != old->st_gid)) {
            identity = fchown(fd, old->st_uid, old->st_gid) == 0;
        }
        // After the owner: a change of owner clears the set-id bits, and
        // fchmod quietly drops a set-group-id bit this user may not set.
        identity = identity && fchmod(fd, old->st_mode & 07777) == 0 && fstat(fd, &made) == 0 &&
                   (made.st_mode & 07777) == (old->st_mode & 07777);
    } else {
        identity = identity && fchmod(fd, creation_mode()) == 0;
    }
    bool done = identity && write_all(fd, bytes) && fsync(fd) == 0;
    done = close(fd) == 0 && done;
    done = done && rename(temporary.c_str(), real.c_str()) == 0;
    if (!done) {
        unlink(temporary.c_str());
        return identity ? Replaced::FAILED : Replaced::NOT_POSSIBLE;
    }
    sync_folder(folder_of(real));
    return Replaced::YES;
}

// The new bytes over the old ones, then the file cut to their length: until
// the cut, the old tail only follows a complete new table, which the reader
// never reaches. Space for a longer file is reserved first, so that a full
// disk stops the rewrite before it has changed anything.
bool rewrite_in_place(int fd, const std::string& bytes, off_t oldSize) {
    const off_t size = static_cast<off_t>(bytes.size());
    if (size > oldSize && fallocate(fd, 0, 0, size) != 0 && errno != EOPNOTSUPP) return false;
    return lseek(fd, 0, SEEK_SET) == 0 && write_all(fd, bytes) && ftruncate(fd, size) == 0 && fsync(fd) == 0;
}

// Whether `name` is `base` followed by the temporary suffix's shape.
bool is_temporary_of(const char* name, const std::string& base) {
    const std::size_t random = sizeof kTemporarySuffix - 2;
    if (std::strlen(name) != base.size() + 1 + random) return false;
    if (base.compare(0, base.size(), name, base.size()) != 0 || name[base.size()] != '.') return false;
    for (const char* c = name + base.size() + 1; *c; ++c) {
        const bool alphanumeric = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!alphanumeric) return false;
    }
    return true;
}

}  // namespace

bool read_regular_file(const std::string& path, std::size_t limit, std::string& bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool read_ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bytes.clear();
    std::vector<char> block(4096);
    while (read_ok && bytes.size() < limit) {
        const ssize_t n = read(fd, block.data(), std::min(block.size(), limit - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) read_ok = false;
        if (n <= 0) break;
        bytes.append(block.data(), static_cast<std::size_t>(n));
    }
    close(fd);
    return read_ok;
}

std::string resolve_links(const std::string& path) {
    std::string at = path;
    // As many links as the system itself would follow before giving up.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = readlink(at.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return path;
        const std::string next(target.data(), static_cast<std::size_t>(n));
        at = next[0] == '/' ? next : folder_of(at) + "/" + next;
    }
    return path;
}

int lock_writers(const std::string& real) {
    const int fd = open(folder_of(real).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    // A writer holds the lock for the write alone, a few milliseconds; one that
    // holds it much longer is stuck, and must not stop this game.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end) {
            close(fd);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fd;
}

void unlock_writers(int lock) {
    if (lock >= 0) close(lock);  // closing the only descriptor ends the lock
}

void remove_stale_copies(const std::string& real) {
    const std::string folder = folder_of(real);
    const std::string base = name_of(real);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(dir)) {
        if (!is_temporary_of(entry->d_name, base)) continue;
        const std::string file = folder + "/" + entry->d_name;
        struct stat st;
        if (lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) stale.push_back(file);
    }
    closedir(dir);
    for (const std::string& file : stale) unlink(file.c_str());
}

bool write_keeping_file(const std::string& real, const std::string& bytes) {
    // Opening for writing first: a file this user may not write is never
    // replaced, although the folder would allow a rename over it.
    const int fd = open(real.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT && replace_file(real, bytes, nullptr) == Replaced::YES;
    struct stat old;
    bool kept = fstat(fd, &old) == 0 && S_ISREG(old.st_mode);
    if (kept) {
        // A rename would cut the file off from its other names.
        const Replaced replaced = old.st_nlink == 1 ? replace_file(real, bytes, &old) : Replaced::NOT_POSSIBLE;
        kept = replaced == Replaced::YES ||
               (replaced == Replaced::NOT_POSSIBLE && rewrite_in_place(fd, bytes, old.st_size));
    }
    kept = close(fd) == 0 && kept;
    return kept;
}
