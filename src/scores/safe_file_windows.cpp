// The safe write of safe_file.h on Windows, with the same promises where
// Windows has the means. Paths come in UTF-8 and are opened with the
// wide-character calls. The high-score file is a text file, written as
// Windows' text mode writes one: every line feed as CR LF (the reader skips
// either kind of line end, so a table from Linux reads the same).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "scores/safe_file.h"
#include "shell/platform_windows.h"

namespace {

// The temporary files of write_keeping_file: the file's name, a dot and six
// random letters or digits ("Register_File.dat.a1B2c3"), as on POSIX.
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
    Handle& operator=(Handle&&) = delete;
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

std::wstring name_of(const std::wstring& path) {
    const std::wstring::size_type separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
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
        name = real + L'.';
        for (std::size_t i = 0; i < kRandomLetters; ++i) name += kLetters[letter(random)];
        Handle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.ok() || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return Handle();
}

bool is_temporary_of(const std::wstring& name, const std::wstring& base) {
    if (name.size() != base.size() + 1 + kRandomLetters || name.compare(0, base.size(), base) != 0 ||
        name[base.size()] != L'.') {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(base.size()) + 1, name.end(), [](wchar_t c) {
        return std::wstring_view(kLetters).find(c) != std::wstring_view::npos;
    });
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
bool rewrite_in_place(const std::wstring& real, const std::string& bytes) {
    const Handle file = open_existing(real, GENERIC_WRITE);
    LARGE_INTEGER size{}, start{};
    if (!file.ok() || !GetFileSizeEx(file.get(), &size)) return false;
    if (bytes.size() > static_cast<std::uint64_t>(size.QuadPart)) {
        FILE_ALLOCATION_INFO reserve{};
        reserve.AllocationSize.QuadPart = static_cast<LONGLONG>(bytes.size());
        if (!SetFileInformationByHandle(file.get(), FileAllocationInfo, &reserve, sizeof reserve)) return false;
    }
    return SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN) && write_all(file.get(), bytes) &&
           SetEndOfFile(file.get()) && FlushFileBuffers(file.get());
}

// How many names the regular file at `real` has, 0 when it is not a regular
// file this user may open for writing.
DWORD writable_links(const std::wstring& real) {
    const Handle file = open_existing(real, GENERIC_WRITE);
    BY_HANDLE_FILE_INFORMATION information;
    if (!file.ok() || GetFileType(file.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file.get(), &information)) {
        return 0;
    }
    return information.nNumberOfLinks;
}

// Handles fit in an int: 64-bit Windows keeps them to 32 significant bits.
int handle_number(HANDLE handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }
HANDLE numbered_handle(int number) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(number)); }

}  // namespace

bool read_regular_file(const std::string& path, std::size_t limit, std::string& bytes) {
    bytes.clear();
    const Handle file = open_existing(widened(path), GENERIC_READ);
    if (!file.ok() || GetFileType(file.get()) != FILE_TYPE_DISK) return false;
    std::vector<char> block(4096);
    while (bytes.size() < limit) {
        DWORD read = 0;
        const DWORD wanted = static_cast<DWORD>(std::min(block.size(), limit - bytes.size()));
        if (!ReadFile(file.get(), block.data(), wanted, &read, nullptr)) return false;
        if (read == 0) break;
        bytes.append(block.data(), read);
    }
    return true;
}

std::string resolve_links(const std::string& path) {
    const std::wstring name = widened(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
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
    if (length == 0 || length >= final.size()) return path;
    final.resize(length);
    return narrowed(final);
}

int lock_writers(const std::string& real) {
    const std::wstring name = widened(real) + kLockSuffix;
    HANDLE lock = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (lock == INVALID_HANDLE_VALUE) return -1;
    // A writer holds the lock for the write alone, a few milliseconds; one that
    // holds it much longer is stuck, and must not stop this game.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    OVERLAPPED first{};
    while (!LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first)) {
        if (GetLastError() != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= end) {
            CloseHandle(lock);
            return -1;
        }
        Sleep(10);
    }
    return handle_number(lock);
}

void unlock_writers(int lock) {
    if (lock >= 0) CloseHandle(numbered_handle(lock));  // closing the handle ends the lock
}

void remove_stale_copies(const std::string& real) {
    const std::wstring table = widened(real);
    const std::wstring folder = folder_of(table);
    const std::wstring base = name_of(table);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((table + L".*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> stale;
    do {
        const bool plain = !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
        if (plain && is_temporary_of(found.cFileName, base)) stale.push_back(folder + L'\\' + found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::wstring& file : stale) DeleteFileW(file.c_str());
}

bool write_keeping_file(const std::string& real, const std::string& bytes) {
    const std::wstring table = widened(real);
    const std::string text = with_crlf(bytes);
    const DWORD attributes = GetFileAttributesW(table.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return GetLastError() == ERROR_FILE_NOT_FOUND && replace_file(table, text, false) == Replaced::YES;
    }
    // A file marked read-only is never written, although the folder would
    // allow a new file in its place; nor is one this user may not write.
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return false;
    const DWORD links = writable_links(table);
    if (links == 0) return false;
    // A replacement would cut the file off from its other names.
    const Replaced replaced = links == 1 ? replace_file(table, text, true) : Replaced::NOT_POSSIBLE;
    return replaced == Replaced::YES || (replaced == Replaced::NOT_POSSIBLE && rewrite_in_place(table, text));
}
