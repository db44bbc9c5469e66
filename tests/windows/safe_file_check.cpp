// Runs one step of the high-score file's safe write on Windows (under Wine
// in the tests), for windows_safe_file_test.cpp to check from outside:
//   safe_file_check write FILE TEXT   write_keeping_file; exit 0 kept, 1 not
//   safe_file_check read FILE         read_regular_file, the bytes to stdout; exit 0 read, 1 not
//   safe_file_check clean FILE        remove_stale_copies under the writers' lock; exit 0, 1 without the lock
//   safe_file_check hold FILE MS      takes the writers' lock, says "locked", holds it MS milliseconds,
//                                     and says "released T" just before it lets go
//   safe_file_check lock FILE         takes the writers' lock: says "waited W acquired T"; exit 1 without it
// (W milliseconds; T the system time in milliseconds, the same clock for every process.)
// FILE is a Windows path; TEXT is written as given, "\n" standing for a line feed.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "scores/safe_file.h"
#include "shell/platform_windows.h"

namespace {

long long now_ms() {
    FILETIME time;
    GetSystemTimeAsFileTime(&time);
    return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32 | time.dwLowDateTime) /
                                  10000);
}

std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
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
    if (step == "write" && args.size() == 4) return write_keeping_file(file, unescaped(args[3])) ? 0 : 1;
    if (step == "read") {
        std::string bytes;
        if (!read_regular_file(file, 64 * 1024, bytes)) return 1;
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    const int lock = lock_writers(file);
    const long waited = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    if (step == "clean" && lock >= 0) remove_stale_copies(file);
    if (step == "hold" && lock >= 0 && args.size() == 4) {
        std::printf("locked\n");
        std::fflush(stdout);
        Sleep(static_cast<DWORD>(std::stoul(args[3])));
        std::printf("released %lld\n", now_ms());
        std::fflush(stdout);
    }
    if (step == "lock") std::printf("waited %ld acquired %lld\n", waited, now_ms());
    unlock_writers(lock);
    return lock >= 0 ? 0 : 1;
}
