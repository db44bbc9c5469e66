// The safe write of platform.h on Windows, with the same promises where
// Windows has the means. Paths come in UTF-8 and are opened with the
// wide-character calls. The high-score file is a text file, written as
// Windows' text mode writes one: every line feed as CR LF (the reader skips
// either kind of line end, so a table from Linux reads the same).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/platform_windows.h"
#include "shell/platform.h"

namespace {

// A writer holds the lock for one write, milliseconds on a sound disk and a
// few seconds on a slow one. Past this a save is given up, not forced.
constexpr auto kLockWait = std::chrono::seconds(10);
using Clock = std::chrono::steady_clock;
// The temporary files of a replace, as on POSIX: a name no player would give
// a copy of their own, short whatever the table is called.
constexpr wchar_t kTemporaryPrefix[] = L".tiro-ao-balao-tmp-";
constexpr std::size_t kRandomLetters = 6;
constexpr wchar_t kLetters[] = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The writers' lock: a file beside the table, which stays when the table is
// replaced. It is never removed, so every writer locks the same file.
constexpr wchar_t kLockSuffix[] = L".lock";
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle closed when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        close();
        handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        return *this;
    }
    ~Handle() { close(); }
    HANDLE get() const { return handle_; }
    bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool close() {
        const bool closed = !ok() || CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

Handle open_existing(const std::wstring& path, DWORD access, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return Handle(CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
}

std::wstring folder_of(const std::wstring& path) {
    const std::wstring::size_type separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? L"." : path.substr(0, separator);
}

std::string with_crlf(const std::string& text) {
    std::string lines;
    lines.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    return lines;
}

bool write_all(HANDLE file, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// A new file beside `real` under a temporary name (given back in `name`),
// open for writing; not ok when none can be made.
Handle make_temporary(const std::wstring& real, std::wstring& name) {
    std::random_device random;
    std::uniform_int_distribution<std::size_t> letter(0, std::size(kLetters) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder_of(real) + L'\\' + kTemporaryPrefix;
        for (std::size_t i = 0; i < kRandomLetters; ++i) name += kLetters[letter(random)];
        Handle file(
            CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.ok() || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return Handle();
}

bool is_temporary(const std::wstring& name) {
    const std::size_t prefix = std::size(kTemporaryPrefix) - 1;
    if (name.size() != prefix + kRandomLetters || name.compare(0, prefix, kTemporaryPrefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix), name.end(), [](wchar_t c) {
        return std::wstring_view(kLetters).find(c) != std::wstring_view::npos;
    });
}

// What killed writes left in the table's folder: plain files of the
// temporary shape alone. Only under the writers' lock, which every write
// holds from making such a file to putting it in place, so any found then is
// stale. The folder is the player's own, under their application data.
void remove_stale_temporaries(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L'\\' + kTemporaryPrefix + L'*').c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> stale;
    do {
        const bool plain =
            !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
        if (plain && is_temporary(found.cFileName)) stale.push_back(folder + L'\\' + found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::wstring& file : stale) DeleteFileW(file.c_str());
}

// ReplaceFileW puts the new file in place of the old one in one step and
// gives it the old one's attributes, security and creation time. Where it
// stopped halfway (the new file still under its temporary name, the old one
// gone or renamed away), the move finishes the job.
bool put_in_place(const std::wstring& temporary, const std::wstring& real) {
    if (ReplaceFileW(real.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr)) return true;
    const DWORD error = GetLastError();
    return (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) &&
           MoveFileExW(temporary.c_str(), real.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

enum class Replaced { YES, FAILED, NOT_POSSIBLE };

// Writes `bytes` into a new file beside `real`, flushed to the disk, and puts
// it in place of `real` (made by a plain move when there is no old file):
// whatever fails or crashes midway, the file holds either all the old bytes
// or all the new ones. NOT_POSSIBLE, with nothing left behind, when the
// folder takes no new file from this user; FAILED when a later step fails (a
// full disk), the old file untouched.
Replaced replace_file(const std::wstring& real, const std::string& bytes, bool exists) {
    std::wstring temporary;
    Handle file = make_temporary(real, temporary);
    if (!file.ok()) return GetLastError() == ERROR_ACCESS_DENIED ? Replaced::NOT_POSSIBLE : Replaced::FAILED;
    bool done = write_all(file.get(), bytes) && FlushFileBuffers(file.get());
    done = file.close() && done;
    done = done && (exists ? put_in_place(temporary, real)
                           : MoveFileExW(temporary.c_str(), real.c_str(), MOVEFILE_WRITE_THROUGH));
    if (!done) {
        DeleteFileW(temporary.c_str());
        return Replaced::FAILED;
    }
    return Replaced::YES;
}

// The new bytes over the old ones, then the file cut to their length. Space
// for a longer file is reserved first, so that a full disk stops the rewrite
// before it has changed anything.
bool rewrite_in_place(HANDLE file, const std::string& bytes) {
    LARGE_INTEGER size{}, start{};
    if (!GetFileSizeEx(file, &size)) return false;
    if (bytes.size() > static_cast<std::uint64_t>(size.QuadPart)) {
        FILE_ALLOCATION_INFO reserve{};
        reserve.AllocationSize.QuadPart = static_cast<LONGLONG>(bytes.size());
        if (!SetFileInformationByHandle(file, FileAllocationInfo, &reserve, sizeof reserve)) return false;
    }
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && write_all(file, bytes) &&
           SetEndOfFile(file) && FlushFileBuffers(file);
}

// The file `path` finally names, following its links; `path` itself when
// it names no link or the links lead nowhere.
std::wstring resolve_links(const std::wstring& name) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return name;
    // Opening follows the links; the handle knows the file's own path.
    const Handle file = open_existing(name, 0, FILE_FLAG_BACKUP_SEMANTICS);
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = 0;
    for (int attempt = 0; file.ok() && attempt < 2; ++attempt) {
        length = GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length < final.size()) break;
        final.resize(length);  // the size needed, with its terminator
    }
    if (length == 0 || length >= final.size()) return name;
    final.resize(length);
    return final;
}

// Takes a lock on the byte at `offset` of `file`, waiting until `end` at the
// most: shared for the readers, exclusive for the writers.
bool lock_until(HANDLE file, DWORD kind, std::uint64_t offset, Clock::time_point end) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // Readers try more often than writers, so that a run of saves never
    // starves a records screen.
    const DWORD pause = kind == 0 ? 2 : 10;
    while (!LockFileEx(file, kind | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        if (GetLastError() != ERROR_LOCK_VIOLATION || Clock::now() >= end) return false;
        Sleep(pause);
    }
    return true;
}

enum class Lock { HELD, TAKEN, NONE };

// The writers' lock: a hidden file beside the table, which stays when the
// table is replaced, and is never removed, so that every game locks the same
// file. TAKEN when another game held it until `end`; NONE when no lock file
// can be opened there.
Lock lock_file(Handle& lock, const std::wstring& table, DWORD kind, Clock::time_point end) {
    lock = Handle(CreateFileW((table + kLockSuffix).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN,
                              nullptr));
    if (!lock.ok()) return Lock::NONE;
    return lock_until(lock.get(), kind, 0, end) ? Lock::HELD : Lock::TAKEN;
}

// A table with other names is rewritten in place, and a game that reaches it
// by another name locks another folder's lock file: the table itself is then
// locked too, at a byte far past its end, which no read or write touches.
constexpr std::uint64_t kTableLockByte = std::uint64_t(1) << 62;

std::optional<std::string> read_all(HANDLE file, std::size_t limit) {
    std::string bytes;
    std::vector<char> block(4096);
    while (bytes.size() < limit) {
        DWORD read = 0;
        const DWORD wanted = static_cast<DWORD>(std::min(block.size(), limit - bytes.size()));
        if (!ReadFile(file, block.data(), wanted, &read, nullptr)) return std::nullopt;
        if (read == 0) break;
        bytes.append(block.data(), read);
    }
    return bytes;
}

// The file's bytes as a regular file, or nothing.
std::optional<std::string> read_regular(const std::wstring& name, std::size_t limit) {
    const Handle file = open_existing(name, GENERIC_READ);
    if (!file.ok() || GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
    return read_all(file.get(), limit);
}

}  // namespace

bool read_regular_file(const std::string& path, std::size_t limit, std::string& bytes) {
    const std::wstring table = resolve_links(widened(path));
    // A folder this user may not write takes no lock file, and no game of
    // this user's rewrites the table there either.
    Handle lock;
    if (lock_file(lock, table, 0, Clock::now() + kLockWait) == Lock::TAKEN) return false;
    std::optional<std::string> read = read_regular(table, limit);
    if (!read) return false;
    bytes = std::move(*read);
    return true;
}

bool rewrite_file(const std::string& path, std::size_t limit, const Rewrite& rewrite) {
    const std::wstring table = resolve_links(widened(path));
    const auto end = Clock::now() + kLockWait;
    Handle lock;
    if (lock_file(lock, table, LOCKFILE_EXCLUSIVE_LOCK, end) != Lock::HELD) return false;
    remove_stale_temporaries(folder_of(table));
    const DWORD attributes = GetFileAttributesW(table.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
        const std::optional<std::string> bytes = rewrite(nullptr);
        return !bytes || replace_file(table, with_crlf(*bytes), false) == Replaced::YES;
    }
    // A file marked read-only is never written, although the folder would
    // allow a new file in its place; nor is one this user may not write.
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return false;
    Handle file = open_existing(table, GENERIC_READ | GENERIC_WRITE);
    BY_HANDLE_FILE_INFORMATION information;
    if (!file.ok() || GetFileType(file.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file.get(), &information)) {
        return false;
    }
    const bool linked = information.nNumberOfLinks > 1;
    if (linked && !lock_until(file.get(), LOCKFILE_EXCLUSIVE_LOCK, kTableLockByte, end)) return false;
    // Another game may have saved a record since this one read the table.
    const std::optional<std::string> current = read_all(file.get(), limit);
    const std::optional<std::string> bytes = rewrite(current ? &*current : nullptr);
    if (!bytes) return true;
    const std::string text = with_crlf(*bytes);
    // A replacement would cut the file off from its other names.
    if (linked) return rewrite_in_place(file.get(), text);
    // The lock file, not this handle, keeps the other games out meanwhile.
    file.close();
    const Replaced replaced = replace_file(table, text, true);
    if (replaced != Replaced::NOT_POSSIBLE) return replaced == Replaced::YES;
    file = open_existing(table, GENERIC_WRITE);
    return file.ok() && rewrite_in_place(file.get(), text);
}
