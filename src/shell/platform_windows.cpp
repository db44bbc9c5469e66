#include "shell/platform.h"

#include <windows.h>
// These need windows.h first.
#include <knownfolders.h>
#include <shlobj.h>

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

bool is_players(const char* stored) {
    return std::string(stored).rfind(kPlayerStoredFolder, 0) == 0 && !player_root().empty();
}

}  // namespace

std::wstring widened(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    std::wstring utf16(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)),
                       L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, utf16.data(), static_cast<int>(utf16.size()));
    return utf16;
}

std::string narrowed(const std::wstring& utf16) {
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    std::string utf8(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, utf8.data(), static_cast<int>(utf8.size()), nullptr,
                        nullptr);
    return utf8;
}

std::string platform_path(const char* stored) {
    return narrowed(is_players(stored) ? player_root() : game_root()) + '\\' + stored;
}

void prepare_player_files() {
    if (!is_players(path::HIGH_SCORES)) return;
    const std::wstring table = widened(platform_path(path::HIGH_SCORES));
    // Each folder on the way down; those that are there already stay as they are.
    for (std::size_t at = player_root().size(); at != std::wstring::npos; at = table.find(L'\\', at + 1)) {
        CreateDirectoryW(table.substr(0, at).c_str(), nullptr);
    }
    const std::wstring fresh = game_root() + L'\\' + widened(path::HIGH_SCORES);
    // CopyFileW refuses to overwrite: a table the player has is never touched.
    if (!CopyFileW(fresh.c_str(), table.c_str(), TRUE)) return;
    // The copy is the player's to write, whatever the shipped file's attributes.
    const DWORD attributes = GetFileAttributesW(table.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesW(table.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
}
