// What the safe write (shell/safe_file.cpp) asks of the system: one
// implementation a system, each only its primitives (safe_file_posix.cpp,
// safe_file_windows.cpp). Every decision, wait and order of steps is the safe
// write's; a primitive does one thing and says whether it could. Paths are
// UTF-8, as the game keeps them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace safe_file_system {

// An open file or folder (a descriptor, a handle), closed when it goes.
class OpenFile {
public:
    static constexpr std::intptr_t kNone = -1;
    explicit OpenFile(std::intptr_t opened = kNone) : value_(opened) {}
    OpenFile(OpenFile&& other) noexcept : value_(other.value_) { other.value_ = kNone; }
    OpenFile& operator=(OpenFile&& other) noexcept {
        if (this != &other) {
            close();
            value_ = other.value_;
            other.value_ = kNone;
        }
        return *this;
    }
    ~OpenFile() { close(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool ok() const { return value_ != kNone; }
    std::intptr_t get() const { return value_; }
    // Closes it now, with the system's own verdict: on some file systems the
    // last of a write fails only there. The locks it held go with it.
    bool close();

private:
    std::intptr_t value_;
};

// One try at a lock, never waiting.
enum class Try {
    HELD,     // this process has it now
    BUSY,     // another has it
    REFUSED,  // the file system has no such lock (a network one may lock only files open for writing)
    FAILED,   // any other error
};

// ---- Names
// The path of the file that `path` finally names, links followed; the file
// itself may be missing. `path` itself where the links lead nowhere or round.
std::string resolve_links(const std::string& path);
std::string folder_of(const std::string& path);
std::string in_folder(const std::string& folder, const std::string& name);
// The names in `folder` of the plain files this user may remove as their own:
// no folder, link or device, and on a shared folder none of another user's.
std::vector<std::string> own_plain_files(const std::string& folder);
void remove_file(const std::string& path);

// Finishes or undoes a replace that was cut short, where the system puts a
// file in place in more than one step: under the writers' lock, before
// anything else. Where the table is missing and the old one waits under the
// backup name of put_in_place, it goes back; where both are there, the
// backup goes. Nothing to do where a replace is one step.
void recover_cut_short_replace(const std::string& table);

// ---- Locks
// The writers' lock of the table at `table`: something that stays when the
// table is replaced. Not ok when there is none to be had.
OpenFile open_writers_lock(const std::string& table);
// What a reader of `table` waits on while a writer changes it. Not ok when
// none can be had: then no writer of this user can change the table either.
OpenFile open_readers_lock(const std::string& table);
Try try_writers_lock(const OpenFile& lock);
Try try_readers_lock(const OpenFile& lock);
// The table's own lock, exclusive, which keeps out the readers and a writer
// that reaches the table by another name.
Try try_lock_table(const OpenFile& table);
void unlock_table(const OpenFile& table);

// ---- The table
enum class Opened { OPEN, MISSING, REFUSED };
// The table opened for reading and writing in place, never waiting (a named
// pipe); REFUSED when it is no regular file, or one this user may not write
// (or that is marked read-only).
Opened open_for_rewrite(const std::string& table, OpenFile& file);
// Whether nothing stands at `path` (links followed), or only an empty file.
bool holds_nothing(const std::string& path);
struct Facts {
    std::uint64_t size = 0;
    unsigned links = 1;  // its names, hard links
};
bool facts_of(const OpenFile& file, Facts& facts);
// The table's bytes, at most `limit` of them: read through `readersLock`
// when that is the table itself, else from the table opened now.
bool read_table(const std::string& table, const OpenFile& readersLock, std::size_t limit, std::string& bytes);
// The bytes of the table opened for a rewrite, at most `limit` of them.
bool read_back(const std::string& table, const OpenFile& file, std::size_t limit, std::string& bytes);

// ---- Writing
enum class Made { MADE, EXISTS, DENIED, FAILED };
// A new file at `path`, made by this call alone, open for writing; DENIED
// when this user may make no file there.
Made make_new(const std::string& path, OpenFile& file);
// Gives the new file what the old one carries, so that the table stays the
// same file to everyone who may read or write it; with no old file, what a
// plain open would have given a new one. False when it cannot.
bool take_identity(const OpenFile& made, const OpenFile* old);
bool write_all(const OpenFile& file, const std::string& bytes);
// Writes `bytes` from the start of the file and cuts it to their length.
bool write_whole(const OpenFile& file, const std::string& bytes);
// Space for `size` bytes, so that a full disk stops a rewrite before it
// changes anything.
bool reserve(const OpenFile& file, std::uint64_t size);
bool flush(const OpenFile& file);
// Puts the file at `temporary` in place of `table` (`replacing`: there is a
// table there now, whose identity the new one has taken): in one step, or in
// steps that recover_cut_short_replace can finish or undo whenever they stop.
bool put_in_place(const std::string& temporary, const std::string& table, bool replacing);
// Flushes the folder's list of names, so that a rename survives a power cut.
void flush_folder(const std::string& folder);

}  // namespace safe_file_system
