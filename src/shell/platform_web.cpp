#include <fstream>
#include <iterator>
#include <optional>

#include "shell/catalogue.h"
#include "shell/platform.h"
#include "shell/platform_web.h"

namespace {
// The fresh table is a few hundred bytes.
constexpr std::size_t kFreshTableLimit = 64 * 1024;
}  // namespace

std::string platform_path(const char* stored) {
    std::string mapped(stored);
    for (char& c : mapped) {
        if (c == '\\') c = '/';
    }
    return mapped;
}

bool read_packaged_file(const std::string& path, std::size_t limit, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (bytes.size() > limit) bytes.resize(limit);
    return !file.bad();
}

const char* text_line_end() { return "\n"; }

// The player's table is the browser's copy; the page brings the fresh one.
bool keeps_player_table_apart(std::optional<std::string>& fresh) {
    std::string shipped;
    if (read_packaged_file(platform_path(path::HIGH_SCORES), kFreshTableLimit, shipped)) fresh = shipped;
    return true;
}

// A browser that stores nothing still plays; the records screen says so.
bool start_without_table(const std::string&) { return true; }
