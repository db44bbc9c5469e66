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

void prepare_player_files() {
    const std::string table = platform_path(path::HIGH_SCORES);
    std::string fresh;
    if (!read_packaged_file(table, kFreshTableLimit, fresh)) return;
    // Through the safe write, under the writers' lock: the browser stores the
    // table whole or not at all, and a second tab starting at the same moment
    // finds it there. A table the player has is never touched; an empty one
    // holds nothing to lose.
    rewrite_file(table, kFreshTableLimit, [&](const std::string* bytes) {
        return bytes && !bytes->empty() ? std::nullopt : std::optional<std::string>(fresh);
    });
}
