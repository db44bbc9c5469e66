// The safe write's primitives on Windows. Paths come in UTF-8 and are opened
// with the wide-character calls. The writers' lock, which the readers wait
// on too, is a hidden file beside the table that stays when the table is
// replaced and is never removed, so that every game locks the same file.
// A replace is two moves, the old table kept under a backup name of ours in
// between, which a later save or start finishes or undoes (ReplaceFileW is
// several steps too, and one cut short in the middle left no table at all).
#include <windows.h>
// These need windows.h first.
#include <aclapi.h>

#include <algorithm>

#include "shell/platform_windows.h"
#include "shell/safe_file_system.h"

namespace safe_file_system {

namespace {

constexpr wchar_t kLockSuffix[] = L".lock";
// The old table while the new one is put in its place: a name no player
// gives a copy, beside the table, naming it.
constexpr char kBackupPrefix[] = ".tiro-ao-balao-old-";
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A table with other names is rewritten in place, and a game that reaches it
// by another name locks another folder's lock file: the table itself is then
// locked too, at a byte far past its end, which no read or write touches.
constexpr std::uint64_t kTableLockByte = std::uint64_t(1) << 62;

HANDLE handle_of(const OpenFile& file) { return reinterpret_cast<HANDLE>(file.get()); }

OpenFile adopted(HANDLE handle) { return OpenFile(reinterpret_cast<std::intptr_t>(handle)); }

OpenFile open_existing(const std::string& path, DWORD access, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return adopted(
        CreateFileW(widened(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
}

OVERLAPPED at_byte(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

Try try_lock(const OpenFile& file, DWORD kind, std::uint64_t offset) {
    OVERLAPPED at = at_byte(offset);
    if (LockFileEx(handle_of(file), kind | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return Try::HELD;
    return GetLastError() == ERROR_LOCK_VIOLATION ? Try::BUSY : Try::FAILED;
}

OpenFile open_lock_file(const std::string& table) {
    return adopted(CreateFileW((widened(table) + kLockSuffix).c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_HIDDEN, nullptr));
}

bool read_all(const OpenFile& file, std::size_t limit, std::string& bytes) {
    bytes.clear();
    std::vector<char> block(4096);
    while (bytes.size() < limit) {
        DWORD read = 0;
        const DWORD wanted = static_cast<DWORD>(std::min(block.size(), limit - bytes.size()));
        if (!ReadFile(handle_of(file), block.data(), wanted, &read, nullptr)) return false;
        if (read == 0) break;
        bytes.append(block.data(), read);
    }
    return true;
}

bool is_disk_file(const OpenFile& file) {
    return file.ok() && GetFileType(handle_of(file)) == FILE_TYPE_DISK;
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring backup_of(const std::string& table) {
    const std::string::size_type separator = table.find_last_of("\\/");
    const std::string name = separator == std::string::npos ? table : table.substr(separator + 1);
    return widened(in_folder(folder_of(table), kBackupPrefix + name));
}

bool moved(const std::wstring& from, const std::wstring& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// The final path of an open file, as the system names it.
std::wstring final_path(HANDLE file) {
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length < final.size()) break;
        final.resize(length);  // the size needed, with its terminator
    }
    if (length == 0 || length >= final.size()) return {};
    final.resize(length);
    return final;
}

}  // namespace

bool OpenFile::close() {
    const std::intptr_t was = value_;
    value_ = kNone;
    return was == kNone || CloseHandle(reinterpret_cast<HANDLE>(was));
}

// Opening follows the links, and the handle knows the file's own path. Asked
// of every table, not only of one marked as a link: the links Wine follows
// (a Unix one in the prefix) carry no such mark.
std::string resolve_links(const std::string& path) {
    const OpenFile file = open_existing(path, 0, FILE_FLAG_BACKUP_SEMANTICS);
    if (!file.ok()) return path;
    std::wstring final = final_path(handle_of(file));
    if (final.empty()) return path;
    // "\\?\C:\..." as the system names it: the plain name, as the game does.
    if (final.compare(0, 4, L"\\\\?\\") == 0 && final.size() > 6 && final[5] == L':') final.erase(0, 4);
    return narrowed(final);
}

std::string folder_of(const std::string& path) {
    const std::string::size_type separator = path.find_last_of("\\/");
    return separator == std::string::npos ? "." : path.substr(0, separator);
}

std::string in_folder(const std::string& folder, const std::string& name) { return folder + '\\' + name; }

std::vector<std::string> own_plain_files(const std::string& folder) {
    // The folder is the player's own, under their application data.
    std::vector<std::string> own;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((widened(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return own;
    do {
        if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
            own.push_back(narrowed(found.cFileName));
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return own;
}

void remove_file(const std::string& path) { DeleteFileW(widened(path).c_str()); }

void recover_cut_short_replace(const std::string& table) {
    const std::wstring name = widened(table), backup = backup_of(table);
    if (!exists(backup)) return;
    // Cut short between the two moves: the old table goes back, whole; the
    // new one, not yet reported kept, is among the stale temporary files.
    if (!exists(name)) {
        moved(backup, name);
        return;
    }
    // After both: the backup is all that is left of the replace.
    DeleteFileW(backup.c_str());
}

OpenFile open_writers_lock(const std::string& table) { return open_lock_file(table); }

// A folder this user may not write takes no lock file, and no game of this
// user's rewrites the table there either.
OpenFile open_readers_lock(const std::string& table) { return open_lock_file(table); }

Try try_writers_lock(const OpenFile& lock) { return try_lock(lock, LOCKFILE_EXCLUSIVE_LOCK, 0); }

Try try_readers_lock(const OpenFile& lock) { return try_lock(lock, 0, 0); }

Try try_lock_table(const OpenFile& table) { return try_lock(table, LOCKFILE_EXCLUSIVE_LOCK, kTableLockByte); }

void unlock_table(const OpenFile& table) {
    OVERLAPPED at = at_byte(kTableLockByte);
    UnlockFileEx(handle_of(table), 0, 1, 0, &at);
}

Opened open_for_rewrite(const std::string& table, OpenFile& file) {
    const DWORD attributes = GetFileAttributesW(widened(table).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return GetLastError() == ERROR_FILE_NOT_FOUND ? Opened::MISSING : Opened::REFUSED;
    }
    // A file marked read-only is never written, although the folder would
    // allow a new file in its place; nor is one this user may not write.
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
        return Opened::REFUSED;
    }
    file = open_existing(table, GENERIC_READ | GENERIC_WRITE);
    return is_disk_file(file) ? Opened::OPEN : Opened::REFUSED;
}

bool holds_nothing(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(widened(path).c_str(), GetFileExInfoStandard, &data)) return true;
    return !(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) &&
           data.nFileSizeHigh == 0 && data.nFileSizeLow == 0;
}

bool facts_of(const OpenFile& file, Facts& facts) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle_of(file), &information)) return false;
    facts.size = std::uint64_t(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
    facts.links = information.nNumberOfLinks;
    return true;
}

bool read_table(const std::string& table, const OpenFile&, std::size_t limit, std::string& bytes) {
    const OpenFile file = open_existing(table, GENERIC_READ);
    return is_disk_file(file) && read_all(file, limit, bytes);
}

bool read_back(const std::string&, const OpenFile& file, std::size_t limit, std::string& bytes) {
    return read_all(file, limit, bytes);
}

Made make_new(const std::string& path, OpenFile& file) {
    file = adopted(CreateFileW(widened(path).c_str(), GENERIC_WRITE | WRITE_DAC, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.ok()) return Made::MADE;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS) return Made::EXISTS;
    return error == ERROR_ACCESS_DENIED ? Made::DENIED : Made::FAILED;
}

// The old table's attributes (hidden, say) and creation time, and its access
// list where it has one of its own; without that, the new file has the one a
// file made in the folder gets, which is what the old one had too.
bool take_identity(const OpenFile& made, const OpenFile* old) {
    if (!old) return true;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle_of(*old), FileBasicInfo, &basic, sizeof basic)) return false;
    FILE_BASIC_INFO taken{};
    taken.CreationTime = basic.CreationTime;
    taken.FileAttributes = basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY;
    if (!SetFileInformationByHandle(handle_of(made), FileBasicInfo, &taken, sizeof taken)) return false;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    if (GetSecurityInfo(handle_of(*old), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                        &security) == ERROR_SUCCESS) {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        if (list && GetSecurityDescriptorControl(security, &control, &revision) && (control & SE_DACL_PROTECTED)) {
            SetSecurityInfo(handle_of(made), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            list, nullptr);
        }
        LocalFree(security);
    }
    return true;
}

bool write_all(const OpenFile& file, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        if (!WriteFile(handle_of(file), bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

bool write_whole(const OpenFile& file, const std::string& bytes) {
    LARGE_INTEGER start{};
    return SetFilePointerEx(handle_of(file), start, nullptr, FILE_BEGIN) && write_all(file, bytes) &&
           SetEndOfFile(handle_of(file));
}

bool reserve(const OpenFile& file, std::uint64_t size) {
    FILE_ALLOCATION_INFO reserved{};
    reserved.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    if (SetFileInformationByHandle(handle_of(file), FileAllocationInfo, &reserved, sizeof reserved)) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_CALL_NOT_IMPLEMENTED && error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION &&
        error != ERROR_INVALID_PARAMETER) {
        return false;
    }
    // Where no space can be reserved (Wine has no such call), the disk's free
    // space tells whether the longer file fits, as the full-disk rule needs.
    LARGE_INTEGER now{};
    const std::wstring path = final_path(handle_of(file));
    ULARGE_INTEGER available{};
    if (path.empty() || !GetFileSizeEx(handle_of(file), &now)) return false;
    const std::wstring folder = path.substr(0, path.find_last_of(L'\\') + 1);
    return GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr) &&
           available.QuadPart >= size - static_cast<std::uint64_t>(now.QuadPart);
}

bool flush(const OpenFile& file) { return FlushFileBuffers(handle_of(file)); }

// The old table to its backup name, the new one into its place, the backup
// removed: each move written through, so that whenever the steps stop, the
// table or its backup is whole (recover_cut_short_replace). With no old
// file, a plain move.
bool put_in_place(const std::string& temporary, const std::string& table, bool replacing) {
    const std::wstring from = widened(temporary), to = widened(table);
    if (!replacing) return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
    const std::wstring backup = backup_of(table);
    if (!moved(to, backup)) return false;
    if (!moved(from, to)) {
        moved(backup, to);
        return false;
    }
    DeleteFileW(backup.c_str());
    return true;
}

// MOVEFILE_WRITE_THROUGH has flushed the move.
void flush_folder(const std::string&) {}

}  // namespace safe_file_system
