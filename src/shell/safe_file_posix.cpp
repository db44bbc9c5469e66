// The safe write's primitives on POSIX. The writers' lock is the table's
// folder: a lock on the table itself stays with the old file when a rename
// replaces it. Readers lock the table, which a writer holds while it changes
// the bytes in place.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "shell/safe_file_system.h"

namespace safe_file_system {

namespace {

int fd_of(const OpenFile& file) { return static_cast<int>(file.get()); }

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

Try try_flock(const OpenFile& file, int operation) {
    if (flock(fd_of(file), operation | LOCK_NB) == 0) return Try::HELD;
    return errno == EWOULDBLOCK || errno == EINTR ? Try::BUSY : Try::REFUSED;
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
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            fremovexattr(to, name.c_str()) != 0) {
            return false;
        }
    }
    std::vector<char> value;
    for (const std::string& name : wanted) {
        if (!attribute_value(from, name, value) ||
            fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool OpenFile::close() {
    const std::intptr_t was = value_;
    value_ = kNone;
    return was == kNone || ::close(static_cast<int>(was)) == 0;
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

std::string folder_of(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string in_folder(const std::string& folder, const std::string& name) { return folder + "/" + name; }

std::vector<std::string> own_plain_files(const std::string& folder) {
    std::vector<std::string> own;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return own;
    while (const dirent* entry = readdir(dir)) {
        struct stat st;
        if (lstat(in_folder(folder, entry->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == geteuid()) {
            own.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    return own;
}

void remove_file(const std::string& path) { unlink(path.c_str()); }

OpenFile open_writers_lock(const std::string& table) {
    return OpenFile(open(folder_of(table).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

OpenFile open_readers_lock(const std::string& table) { return OpenFile(open_regular(table, O_RDONLY)); }

Try try_writers_lock(const OpenFile& lock) { return try_flock(lock, LOCK_EX); }

Try try_readers_lock(const OpenFile& lock) { return try_flock(lock, LOCK_SH); }

Try try_lock_table(const OpenFile& table) { return try_flock(table, LOCK_EX); }

void unlock_table(const OpenFile& table) { flock(fd_of(table), LOCK_UN); }

Opened open_for_rewrite(const std::string& table, OpenFile& file) {
    file = OpenFile(open(table.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.ok()) return errno == ENOENT ? Opened::MISSING : Opened::REFUSED;
    struct stat st;
    return fstat(fd_of(file), &st) == 0 && S_ISREG(st.st_mode) ? Opened::OPEN : Opened::REFUSED;
}

bool holds_nothing(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) != 0 || (S_ISREG(st.st_mode) && st.st_size == 0);
}

bool facts_of(const OpenFile& file, Facts& facts) {
    struct stat st;
    if (fstat(fd_of(file), &st) != 0) return false;
    facts.size = static_cast<std::uint64_t>(st.st_size);
    facts.links = static_cast<unsigned>(st.st_nlink);
    return true;
}

bool read_table(const std::string&, const OpenFile& readersLock, std::size_t limit, std::string& bytes) {
    return readersLock.ok() && read_all(fd_of(readersLock), limit, bytes);
}

bool read_back(const std::string& table, const OpenFile&, std::size_t limit, std::string& bytes) {
    // The table is open for writing only: a file this user may write but not
    // read is still rewritten, from the table as first read.
    const OpenFile fd(open_regular(table, O_RDONLY));
    return fd.ok() && read_all(fd_of(fd), limit, bytes);
}

Made make_new(const std::string& path, OpenFile& file) {
    file = OpenFile(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600));
    if (file.ok()) return Made::MADE;
    if (errno == EEXIST) return Made::EXISTS;
    return errno == EACCES || errno == EPERM || errno == ENAMETOOLONG ? Made::DENIED : Made::FAILED;
}

bool take_identity(const OpenFile& made, const OpenFile* old) {
    const int fd = fd_of(made);
    if (!old) return fchmod(fd, creation_mode()) == 0;
    struct stat was, now;
    if (fstat(fd_of(*old), &was) != 0 || fstat(fd, &now) != 0) return false;
    if ((now.st_uid != was.st_uid || now.st_gid != was.st_gid) && fchown(fd, was.st_uid, was.st_gid) != 0) {
        return false;
    }
    // The attributes while the file is still writable to its owner; the mode
    // after them, as setting an access list also sets the group bits. After
    // the owner: a change of owner clears the set-id bits, and fchmod quietly
    // drops a set-group-id bit this user may not set.
    return copy_attributes(fd_of(*old), fd) && fchmod(fd, was.st_mode & 07777) == 0 && fstat(fd, &now) == 0 &&
           (now.st_mode & 07777) == (was.st_mode & 07777);
}

bool write_all(const OpenFile& file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd_of(file), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool write_whole(const OpenFile& file, const std::string& bytes) {
    return lseek(fd_of(file), 0, SEEK_SET) == 0 && write_all(file, bytes) &&
           ftruncate(fd_of(file), static_cast<off_t>(bytes.size())) == 0;
}

bool reserve(const OpenFile& file, std::uint64_t size) {
    // A file system that cannot reserve space is written all the same.
    return fallocate(fd_of(file), 0, 0, static_cast<off_t>(size)) == 0 || errno == EOPNOTSUPP;
}

bool flush(const OpenFile& file) { return fsync(fd_of(file)) == 0; }

bool put_in_place(const std::string& temporary, const std::string& table, bool) {
    return rename(temporary.c_str(), table.c_str()) == 0;
}

// rename() puts a file in place in one step: no replace is ever left half done.
void recover_cut_short_replace(const std::string&) {}

void flush_folder(const std::string& folder) {
    const OpenFile fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.ok()) fsync(fd_of(fd));
}

}  // namespace safe_file_system
