#include "scores/first_start.h"

#include <optional>
#include <string>

#include "scores/high_score_file.h"
#include "shell/catalogue.h"
#include "shell/platform.h"

namespace {
// The fresh table is a few hundred bytes.
constexpr std::size_t kTableLimit = 64 * 1024;
}  // namespace

bool prepare_player_files() {
    std::optional<std::string> shipped;
    if (!keeps_player_table_apart(shipped)) return true;
    const std::string table = platform_path(path::HIGH_SCORES);
    // A table the player has is never touched, nor opened for writing: a
    // complete folder may be read-only.
    if (!holds_nothing(table)) return true;
    const std::optional<std::string> fresh = shipped ? table_file_text(*shipped) : std::nullopt;
    // Through the safe write, under the writers' lock: the table appears whole
    // or not at all, whenever the first start is cut short, and a second
    // start at the same moment finds it there. An empty one, all a cut-short
    // copy could have left, holds nothing to lose.
    const bool made = fresh && rewrite_file(table, kTableLimit, [&](const std::string* bytes) {
                          return bytes && !bytes->empty() ? std::nullopt : fresh;
                      });
    return made || start_without_table(table);
}
