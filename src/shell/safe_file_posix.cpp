#include "shell/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A writer holds the lock for one write, milliseconds on a sound disk and a
// few seconds on a slow one. Past this a save is given up, not forced.
constexpr auto kLockWait = std::chrono::seconds(10);

// Temporary files are named by this and six random letters or digits: short
// in any folder, and no name a player gives a copy of the table.
constexpr char kTemporaryPrefix[] = ".tiro-ao-balao-tmp-";
constexpr std::size_t kRandomLetters = 6;

std::string folder_of(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Closes its descriptor when it goes: the locks go with it.
struct Descriptor {
    int fd;
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // Closes it now, with close's own verdict: on some file systems the
    // last of a write fails only there.
    bool close_now() {
        const int was = fd;
        fd = -1;
        return close(was) == 0;
    }
};

enum class Lock { HELD, TAKEN, REFUSED };

// flock has no time limit of its own, so it is tried again and again. A
// reader tries more often than a writer: between two games' saves, the one
// waiting to read gets in first, for a read takes no time at all. TAKEN: by
// another, all the while; REFUSED: this file system has no such lock (a
// network one may lock only files open for writing).
Lock lock_until(int fd, int operation, Clock::time_point end) {
    const auto pause = std::chrono::milliseconds(operation == LOCK_SH ? 2 : 10);
    while (flock(fd, operation | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return Lock::REFUSED;
        if (Clock::now() >= end) return Lock::TAKEN;
        std::this_thread::sleep_for(pause);
    }
    return Lock::HELD;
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

bool read_all(int fd, std::size_t limit, std::string& bytes) {
    bytes.clear();
    std::vector<char> block(4096);
    while (bytes.size() < limit) {
        const ssize_t n = read(fd, block.data(), std::min(block.size(), limit - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        bytes.append(block.data(), static_cast<std::size_t>(n));
    }
    return true;
}

// An open that never waits for a named pipe's other end, then the test that
// it is a regular file; -1 otherwise.
int open_regular(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Without this the rename itself may not survive a power cut.
void sync_folder(const std::string& folder) {
    const Descriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.fd >= 0) fsync(fd.fd);
}

mode_t creation_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The names of the file's extended attributes (its access list among them);
// a file system without any has none.
bool attribute_names(int fd, std::vector<std::string>& names) {
    names.clear();
    std::vector<char> list;
    for (;;) {
        const ssize_t size = flistxattr(fd, nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = flistxattr(fd, list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
    }
    for (std::size_t at = 0; at < list.size(); at += std::strlen(list.data() + at) + 1) {
        names.emplace_back(list.data() + at);
    }
    return true;
}

bool attribute_value(int fd, const std::string& name, std::vector<char>& value) {
    for (;;) {
        const ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// Gives `to` exactly the extended attributes of `from`: an access list the
// new file got from its folder's default goes, the old file's comes. False
// when any of them cannot be read, set or removed.
bool copy_attributes(int from, int to) {
    std::vector<std::string> wanted, present;
    if (!attribute_names(from, wanted) || !attribute_names(to, present)) return false;
    for (const std::string& name : present) {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && fremovexattr(to, name.c_str()) != 0) {
            return false;
        }
    }
    std::vector<char> value;
    for (const std::string& name : wanted) {
        if (!attribute_value(from, name, value) || fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) {
            return false;
        }
    }
    return true;
}

enum class Replaced { YES, FAILED, NOT_POSSIBLE };

// Gives the new file the old one's owner, group, extended attributes and
// mode; with no old file, what a plain open would have given.
bool take_identity(int fd, int oldFd, const struct stat* old) {
    struct stat made;
    if (fstat(fd, &made) != 0) return false;
    if (!old) return fchmod(fd, creation_mode()) == 0;
    if ((made.st_uid != old->st_uid || made.st_gid != old->st_gid) && fchown(fd, old->st_uid, old->st_gid) != 0) {
        return false;
    }
    // The attributes while the file is still writable to its owner; the mode
    // after them, as setting an access list also sets the group bits. After
    // the owner: a change of owner clears the set-id bits, and fchmod quietly
    // drops a set-group-id bit this user may not set.
    return copy_attributes(oldFd, fd) && fchmod(fd, old->st_mode & 07777) == 0 && fstat(fd, &made) == 0 &&
           (made.st_mode & 07777) == (old->st_mode & 07777);
}

// Writes `bytes` into a new file beside `real`, gives it the old file's
// identity and renames it over `real`: whatever fails or crashes midway, the
// file holds either all the old bytes or all the new ones. NOT_POSSIBLE, with
// nothing left behind, when the folder takes no new file from this user or
// the new file cannot get the old identity; FAILED when a step after that
// fails (a full disk), the old file untouched.
Replaced replace_file(const std::string& real, const std::string& bytes, int oldFd, const struct stat* old) {
    std::string temporary = folder_of(real) + "/" + kTemporaryPrefix + std::string(kRandomLetters, 'X');
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        const bool cannot = errno == EACCES || errno == EPERM || errno == ENAMETOOLONG;
        return cannot ? Replaced::NOT_POSSIBLE : Replaced::FAILED;
    }
    const bool identity = take_identity(fd, oldFd, old);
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
// disk stops the rewrite before it has changed anything. A flush that fails
// after that is a failure too, although the new bytes may read back for now:
// the disk may never hold them, and the old ones are gone.
bool rewrite_in_place(int fd, const std::string& bytes, off_t oldSize) {
    const off_t size = static_cast<off_t>(bytes.size());
    if (size > oldSize && fallocate(fd, 0, 0, size) != 0 && errno != EOPNOTSUPP) return false;
    if (lseek(fd, 0, SEEK_SET) != 0 || !write_all(fd, bytes) || ftruncate(fd, size) != 0) return false;
    // The new table is whole: readers, and a writer by another hard link, who
    // reads it first, need not wait for the flush, however slow the disk.
    flock(fd, LOCK_UN);
    return fsync(fd) == 0;
}

// A temporary file's name: the prefix and exactly six letters or digits.
bool is_temporary(const char* name) {
    const std::size_t prefix = sizeof kTemporaryPrefix - 1;
    if (std::strncmp(name, kTemporaryPrefix, prefix) != 0 || std::strlen(name) != prefix + kRandomLetters) {
        return false;
    }
    for (const char* c = name + prefix; *c; ++c) {
        const bool alphanumeric = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!alphanumeric) return false;
    }
    return true;
}

// Removes what killed writes left in the folder: the regular files of this
// user named as the temporary files are. Only under the folder's lock, which
// every write holds from making such a file to renaming it, so any found then
// is stale.
void remove_stale_temporaries(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(dir)) {
        if (!is_temporary(entry->d_name)) continue;
        const std::string file = folder + "/" + entry->d_name;
        struct stat st;
        if (lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) stale.push_back(file);
    }
    closedir(dir);
    for (const std::string& file : stale) unlink(file.c_str());
}

// The path of the file that `path` finally names, following symbolic links;
// the file itself may be missing. `path` itself when the links go round.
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

// The file's bytes under the writers' lock, which keeps every other writer out.
std::optional<std::string> read_locked(const std::string& real, std::size_t limit) {
    const Descriptor fd(open_regular(real, O_RDONLY));
    std::string bytes;
    if (fd.fd < 0 || !read_all(fd.fd, limit, bytes)) return std::nullopt;
    return bytes;
}

// Puts `bytes` in place of the open file `fd` at `real`, locked, by a new
// file or in place; only in place without the folder's lock. A rename would
// cut the file off from its other names.
bool write_keeping_file(const std::string& real, int fd, const struct stat& old, const std::string& bytes,
                        bool folderLocked, Clock::time_point end) {
    if (folderLocked && old.st_nlink == 1) {
        // Nothing changes the old file now: no writer in this folder, none by
        // another name. Readers may read it while the new one is flushed.
        flock(fd, LOCK_UN);
        const Replaced replaced = replace_file(real, bytes, fd, &old);
        if (replaced != Replaced::NOT_POSSIBLE) return replaced == Replaced::YES;
        if (lock_until(fd, LOCK_EX, end) != Lock::HELD) return false;
    }
    return rewrite_in_place(fd, bytes, old.st_size);
}

}  // namespace

bool read_regular_file(const std::string& path, std::size_t limit, std::string& bytes) {
    const Descriptor fd(open_regular(path, O_RDONLY));
    // Where the file system has no locks, no writer can rewrite the file either.
    return fd.fd >= 0 && lock_until(fd.fd, LOCK_SH, Clock::now() + kLockWait) != Lock::TAKEN &&
           read_all(fd.fd, limit, bytes);
}

bool rewrite_file(const std::string& path, std::size_t limit, const Rewrite& rewrite) {
    const std::string real = resolve_links(path);
    const std::string folder = folder_of(real);
    const auto end = Clock::now() + kLockWait;
    // Every writer takes the folder's lock and then the file's, in this order.
    // The folder's, held to the end, keeps out a writer that would replace the
    // file meanwhile: a lock on the file stays with the old one. The file's,
    // held while the file is read and changed, keeps out a writer that reaches
    // it by another hard link, in another folder, and the readers. Where the file system refuses a lock
    // on a folder, so it does to every writer, and each of them rewrites the
    // file in place under the file's lock alone.
    const Descriptor folderLock(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderLock.fd < 0) return false;
    const Lock folderLocked = lock_until(folderLock.fd, LOCK_EX, end);
    if (folderLocked == Lock::TAKEN) return false;
    if (folderLocked == Lock::HELD) remove_stale_temporaries(folder);
    // Opening for writing first: a file this user may not write is never
    // replaced, although the folder would allow a rename over it.
    Descriptor file(open(real.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0) {
        if (errno != ENOENT || folderLocked != Lock::HELD) return false;
        const std::optional<std::string> bytes = rewrite(nullptr);
        return !bytes || replace_file(real, *bytes, -1, nullptr) == Replaced::YES;
    }
    struct stat old;
    if (fstat(file.fd, &old) != 0 || !S_ISREG(old.st_mode) || lock_until(file.fd, LOCK_EX, end) != Lock::HELD) {
        return false;
    }
    // Another writer may have changed the file since it was last read.
    const std::optional<std::string> current = read_locked(real, limit);
    const std::optional<std::string> bytes = rewrite(current ? &*current : nullptr);
    if (!bytes) return true;
    const bool kept = write_keeping_file(real, file.fd, old, *bytes, folderLocked == Lock::HELD, end);
    return file.close_now() && kept;
}
