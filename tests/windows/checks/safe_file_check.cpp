// Runs one step of the high-score file's safe write on Windows (under Wine
// in the tests), for windows_safe_file_test.cpp to check from outside:
//   safe_file_check write FILE TEXT   rewrite_file with TEXT; exit 0 kept, 1 not
//   safe_file_check read FILE         read_regular_file, the bytes to stdout; exit 0 read, 1 not
//   safe_file_check clean FILE        rewrite_file writing nothing (the clean-up of its lock); exit 0, 1
//   safe_file_check fill FILE TEXT    rewrite_file with TEXT only where the file holds nothing, as a
//                                     first start writes the fresh table; exit 0 kept, 1 not
//   safe_file_check hide FILE         marks the file hidden; exit 0, 1
//   safe_file_check attributes FILE   says the file's attributes: "hidden" and "readonly" where set
//   without the lock safe_file_check hold FILE MS      rewrite_file that says "locked", holds the lock MS
//   milliseconds,
//                                     and says "released T" just before it lets go, writing nothing
//   safe_file_check lock FILE         rewrite_file writing nothing: says "waited W acquired T" (T 0
//                                     when it had no lock); exit 1 without it
// (W milliseconds; T the system time in milliseconds, the same clock for every process.)
// FILE is a Windows path; TEXT is written as given, "\n" standing for a line
// end of this system's text files, as the high-score file's lines end.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "shell/platform.h"
#include "shell/platform_windows.h"

namespace {

long long now_ms() {
    FILETIME time;
    GetSystemTimeAsFileTime(&time);
    return static_cast<long long>(
        (static_cast<unsigned long long>(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 10000);
}

std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += text_line_end();
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The command line in UTF-8, whatever the code page.
std::vector<std::string> arguments() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(narrowed(wide[i]));
    LocalFree(wide);
    return args;
}

}  // namespace

int main() {
    _setmode(_fileno(stdout), _O_BINARY);  // the bytes as they are, no CR added
    const std::vector<std::string> args = arguments();
    if (args.size() < 3) return 2;
    const std::string& step = args[1];
    const std::string& file = args[2];
    constexpr std::size_t kLimit = 64 * 1024;
    if (step == "write" && args.size() == 4) {
        const std::string text = unescaped(args[3]);
        return rewrite_file(file, kLimit,
                            [&](const std::string*) { return std::optional<std::string>(text); })
                   ? 0
                   : 1;
    }
    if (step == "fill" && args.size() == 4) {
        const std::string text = unescaped(args[3]);
        return rewrite_file(file, kLimit,
                            [&](const std::string* bytes) {
                                return bytes && !bytes->empty() ? std::nullopt : std::optional<std::string>(text);
                            })
                   ? 0
                   : 1;
    }
    if (step == "hide" || step == "attributes") {
        const std::wstring name = widened(file);
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return 1;
        if (step == "hide") return SetFileAttributesW(name.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN) ? 0 : 1;
        if (attributes & FILE_ATTRIBUTE_HIDDEN) std::printf("hidden\n");
        if (attributes & FILE_ATTRIBUTE_READONLY) std::printf("readonly\n");
        return 0;
    }
    if (step == "read") {
        std::string bytes;
        if (!read_regular_file(file, kLimit, bytes)) return 1;
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    long long acquired = 0;
    const bool locked = rewrite_file(file, kLimit, [&](const std::string*) {
        acquired = now_ms();
        if (step == "hold" && args.size() == 4) {
            std::printf("locked\n");
            std::fflush(stdout);
            Sleep(static_cast<DWORD>(std::stoul(args[3])));
            std::printf("released %lld\n", now_ms());
            std::fflush(stdout);
        }
        return std::optional<std::string>();
    });
    const long waited = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
    if (step == "lock") std::printf("waited %ld acquired %lld\n", waited, acquired);
    return locked && acquired != 0 ? 0 : 1;
}
