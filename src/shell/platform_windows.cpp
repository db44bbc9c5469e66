#include <windows.h>

#include "shell/platform.h"
// These need windows.h first.
#include <knownfolders.h>
#include <shlobj.h>

#include <optional>
#include <string>

#include "shell/catalogue.h"
#include "shell/platform_windows.h"

namespace {

// The stored folder that holds the player's own files.
constexpr char kPlayerStoredFolder[] = "docs\\";
// The game's folder in each user's roaming application data: a name of our
// own, in ASCII; the path above it may hold any character.
constexpr wchar_t kPlayerFolderName[] = L"TiroAoBalao";

std::wstring program_folder() {
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0) return L".";
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);  // cut short: a longer path
    }
    return program.substr(0, program.find_last_of(L'\\'));
}

// Asked of the system, not of the environment (%APPDATA% may say anything).
// Where the system names no such folder, the player's files stay beside the
// program, as in the zip.
std::wstring player_folder() {
    PWSTR known = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &known))) {
        folder = std::wstring(known) + L'\\' + kPlayerFolderName;
    }
    CoTaskMemFree(known);
    return folder;
}

// Neither changes while the game runs: each is asked once.
const std::wstring& game_root() {
    static const std::wstring root = program_folder();
    return root;
}

const std::wstring& player_root() {
    static const std::wstring root = player_folder();
    return root;
}

// The fresh table is a few hundred bytes.
constexpr std::size_t kFreshTableLimit = 64 * 1024;

// The fresh table shipped beside the program, read as it is: no game writes it.
std::optional<std::string> shipped_table() {
    const std::wstring file = game_root() + L'\\' + widened(path::HIGH_SCORES);
    HANDLE shipped = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (shipped == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes(kFreshTableLimit, '\0');
    DWORD read = 0;
    const bool ok = ReadFile(shipped, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(shipped);
    if (!ok) return std::nullopt;
    bytes.resize(read);
    return bytes;
}

bool is_players(const char* stored) {
    return std::string(stored).rfind(kPlayerStoredFolder, 0) == 0 && !player_root().empty();
}

}  // namespace

std::wstring widened(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    std::wstring utf16(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, utf16.data(), static_cast<int>(utf16.size()));
    return utf16;
}

std::string narrowed(const std::wstring& utf16) {
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    std::string utf8(static_cast<std::size_t>(
                         WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, utf8.data(), static_cast<int>(utf8.size()), nullptr,
                        nullptr);
    return utf8;
}

std::string platform_path(const char* stored) {
    return narrowed(is_players(stored) ? player_root() : game_root()) + '\\' + stored;
}

const char* text_line_end() { return "\r\n"; }

bool keeps_player_table_apart(std::optional<std::string>& fresh) {
    if (!is_players(path::HIGH_SCORES)) return false;
    const std::wstring table = widened(platform_path(path::HIGH_SCORES));
    // Each folder on the way down; those that are there already stay as they are.
    for (std::size_t at = player_root().size(); at != std::wstring::npos; at = table.find(L'\\', at + 1)) {
        CreateDirectoryW(table.substr(0, at).c_str(), nullptr);
    }
    fresh = shipped_table();
    return true;
}

bool start_without_table(const std::string&) { return true; }
