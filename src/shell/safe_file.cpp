// The safe write of platform.h, once for every system: the waits for the
// locks, the temporary files, the choice between a replace and an in-place
// rewrite, and the order of the flushes. What each system does for one step
// is in safe_file_system.h.
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

#include "shell/platform.h"
#include "shell/safe_file_system.h"

namespace sys = safe_file_system;

namespace {

using Clock = std::chrono::steady_clock;

// A writer holds the lock for one write, milliseconds on a sound disk and a
// few seconds on a slow one. Past this a save is given up, not forced.
constexpr auto kLockWait = std::chrono::seconds(10);
// A reader tries more often than a writer: between two games' saves, the one
// waiting to read gets in first, for a read takes no time at all.
constexpr auto kReaderPause = std::chrono::milliseconds(2);
constexpr auto kWriterPause = std::chrono::milliseconds(10);

// Temporary files are named by this and six random letters or digits: short
// in any folder, and no name a player gives a copy of the table.
constexpr char kTemporaryPrefix[] = ".tiro-ao-balao-tmp-";
constexpr std::size_t kRandomLetters = 6;
constexpr char kLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

enum class Lock { HELD, TAKEN, REFUSED };

// Locks have no time limit of their own, so they are tried again and again.
// TAKEN: by another all the while, or the lock failed.
Lock lock_until(const std::function<sys::Try()>& attempt, std::chrono::milliseconds pause,
                Clock::time_point end) {
    for (;;) {
        switch (attempt()) {
            case sys::Try::HELD:
                return Lock::HELD;
            case sys::Try::REFUSED:
                return Lock::REFUSED;
            case sys::Try::FAILED:
                return Lock::TAKEN;
            case sys::Try::BUSY:
                break;
        }
        if (Clock::now() >= end) return Lock::TAKEN;
        std::this_thread::sleep_for(pause);
    }
}

bool lock_table_until(const sys::OpenFile& file, Clock::time_point end) {
    return lock_until([&] { return sys::try_lock_table(file); }, kWriterPause, end) == Lock::HELD;
}

// A temporary file's name: the prefix and exactly six letters or digits.
bool is_temporary(const std::string& name) {
    const std::size_t prefix = sizeof kTemporaryPrefix - 1;
    if (name.size() != prefix + kRandomLetters || name.compare(0, prefix, kTemporaryPrefix) != 0)
        return false;
    return name.find_first_not_of(kLetters, prefix) == std::string::npos;
}

// Removes what killed writes left in the folder: the player's own plain files
// named as the temporary files are. Only under the writers' lock, which every
// write holds from making such a file to putting it in place, so any found
// then is stale.
void remove_stale_temporaries(const std::string& folder) {
    for (const std::string& name : sys::own_plain_files(folder)) {
        if (is_temporary(name)) sys::remove_file(sys::in_folder(folder, name));
    }
}

// A new file beside `table` under a temporary name (given back in `name`).
sys::Made make_temporary(const std::string& table, std::string& name, sys::OpenFile& file) {
    std::random_device random;
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    sys::Made made = sys::Made::EXISTS;
    for (int attempt = 0; attempt < 100 && made == sys::Made::EXISTS; ++attempt) {
        std::string temporary = kTemporaryPrefix;
        for (std::size_t i = 0; i < kRandomLetters; ++i) temporary += kLetters[letter(random)];
        name = sys::in_folder(sys::folder_of(table), temporary);
        made = sys::make_new(name, file);
    }
    return made;
}

enum class Replaced { YES, FAILED, NOT_POSSIBLE };

// Writes `bytes` into a new file beside `table`, gives it the identity of the
// old one (`old`, open; none when there is no table yet), flushes it and puts
// it in place of the table: whatever fails or crashes midway, the table holds
// either all the old bytes or all the new ones. NOT_POSSIBLE, with nothing
// left behind, when the folder takes no new file from this user or the new
// file cannot be given the old identity; FAILED when a step after that fails
// (a full disk), the old file untouched. `old` is closed before the new file
// takes its place (Windows replaces no file held open).
Replaced replace_file(const std::string& table, const std::string& bytes, sys::OpenFile* old) {
    std::string temporary;
    sys::OpenFile file;
    const sys::Made made = make_temporary(table, temporary, file);
    if (made != sys::Made::MADE) return made == sys::Made::DENIED ? Replaced::NOT_POSSIBLE : Replaced::FAILED;
    const bool identity = sys::take_identity(file, old);
    bool done = identity && sys::write_all(file, bytes) && sys::flush(file);
    done = file.close() && done;
    if (done && old) old->close();
    done = done && sys::put_in_place(temporary, table, old != nullptr);
    if (!done) {
        sys::remove_file(temporary);
        return identity ? Replaced::FAILED : Replaced::NOT_POSSIBLE;
    }
    sys::flush_folder(sys::folder_of(table));
    return Replaced::YES;
}

// The new bytes over the old ones, then the file cut to their length: until
// the cut, the old tail only follows a complete new table, which the reader
// never reaches. Space for a longer file is reserved first, so that a full
// disk stops the rewrite before it has changed anything. A flush that fails
// after that is a failure too, although the new bytes may read back for now:
// the disk may never hold them, and the old ones are gone.
bool rewrite_in_place(const sys::OpenFile& file, const std::string& bytes) {
    sys::Facts facts;
    if (!sys::facts_of(file, facts)) return false;
    if (bytes.size() > facts.size && !sys::reserve(file, bytes.size())) return false;
    if (!sys::write_whole(file, bytes)) return false;
    // The new table is whole: readers, and a writer by another hard link, who
    // reads it first, need not wait for the flush, however slow the disk.
    sys::unlock_table(file);
    return sys::flush(file);
}

// Puts `bytes` in place of the open, locked table, by a new file or in
// place; only in place without the writers' lock. A replace would cut the
// file off from its other names.
bool write_keeping_file(const std::string& table, sys::OpenFile& file, const sys::Facts& facts,
                        const std::string& bytes, bool writersLocked, Clock::time_point end) {
    if (writersLocked && facts.links == 1) {
        // Nothing changes the old file now: no writer in this folder, none by
        // another name. Readers may read it while the new one is flushed.
        sys::unlock_table(file);
        const Replaced replaced = replace_file(table, bytes, &file);
        if (replaced != Replaced::NOT_POSSIBLE) return replaced == Replaced::YES;
        if (!lock_table_until(file, end)) return false;
    }
    return rewrite_in_place(file, bytes);
}

}  // namespace

bool read_regular_file(const std::string& path, std::size_t limit, std::string& bytes) {
    const std::string table = sys::resolve_links(path);
    const sys::OpenFile lock = sys::open_readers_lock(table);
    // Where the file system has no locks, no writer can rewrite the file either.
    if (lock.ok() && lock_until([&] { return sys::try_readers_lock(lock); }, kReaderPause,
                                Clock::now() + kLockWait) == Lock::TAKEN) {
        return false;
    }
    return sys::read_table(table, lock, limit, bytes);
}

bool rewrite_file(const std::string& path, std::size_t limit, const Rewrite& rewrite) {
    const std::string table = sys::resolve_links(path);
    const auto end = Clock::now() + kLockWait;
    // Every writer takes the writers' lock and then the table's, in this
    // order. The writers' lock, held to the end, keeps out a writer that would
    // replace the table meanwhile: a lock on the table stays with the old
    // file. The table's, held while it is read and changed, keeps out the
    // readers and a writer that reaches it by another hard link. Where the
    // file system refuses the writers' lock, so it does to every writer, and
    // each of them rewrites the table in place under the table's lock alone.
    const sys::OpenFile writers = sys::open_writers_lock(table);
    if (!writers.ok()) return false;
    const Lock writersLock = lock_until([&] { return sys::try_writers_lock(writers); }, kWriterPause, end);
    if (writersLock == Lock::TAKEN) return false;
    const bool writersLocked = writersLock == Lock::HELD;
    if (writersLocked) {
        sys::recover_cut_short_replace(table);
        remove_stale_temporaries(sys::folder_of(table));
    }
    // Opened for writing first: a table this user may not write is never
    // replaced, although the folder would allow a new file in its place.
    sys::OpenFile file;
    switch (sys::open_for_rewrite(table, file)) {
        case sys::Opened::MISSING: {
            // Made whole under a name of its own and renamed into place, also
            // where no writers' lock can be had (a network disk): of two made
            // at once, one stays, whole.
            const std::optional<std::string> bytes = rewrite(nullptr);
            return !bytes || replace_file(table, *bytes, nullptr) == Replaced::YES;
        }
        case sys::Opened::REFUSED:
            return false;
        case sys::Opened::OPEN:
            break;
    }
    sys::Facts facts;
    if (!sys::facts_of(file, facts) || !lock_table_until(file, end)) return false;
    // Another writer may have changed the table since it was last read.
    std::string current;
    const bool read = sys::read_back(table, file, limit, current);
    const std::optional<std::string> bytes = rewrite(read ? &current : nullptr);
    if (!bytes) return true;
    const bool kept = write_keeping_file(table, file, facts, *bytes, writersLocked, end);
    return (!file.ok() || file.close()) && kept;
}

bool holds_nothing(const std::string& path) { return sys::holds_nothing(path); }
