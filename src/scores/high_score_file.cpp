#include "scores/high_score_file.h"

#include <sstream>
#include <string>

#include "scores/safe_file.h"
#include "shell/catalogue.h"

namespace {

// A valid table is a few hundred bytes; blank lines and blanks between the
// fields may make it longer, but nothing of a table lies this far in.
constexpr std::size_t kReadLimit = 64 * 1024;

bool read_table(const std::string& file, HighScoreTable& table) {
    std::string bytes;
    if (!read_regular_file(file, kReadLimit, bytes)) return false;
    std::istringstream text(bytes);
    // Every extraction skips whitespace first, so line ends of either kind,
    // blank lines and blanks between the fields do not matter. A failed read
    // fails all the later ones too, so one test at the end covers all 110.
    for (HighScoreEntry& entry : table.entry) {
        for (char& c : entry.name) text >> c;
        text >> entry.score;
    }
    return !text.fail();
}

void append_line(std::string& text, const char name[10], std::int32_t score) {
    text.append(name, 10);
    text += std::to_string(score);
    text += '\n';
}

std::string table_text(const HighScoreTable& table, int place, const char newName[10], int score) {
    std::string text;
    for (int i = 0; i < place; ++i) append_line(text, table.entry[i].name, table.entry[i].score);
    append_line(text, newName, score);
    for (int i = place; i < 9; ++i) append_line(text, table.entry[i].name, table.entry[i].score);
    return text;
}

}  // namespace

bool Read_Recordes(HighScoreTable& table) { return read_table(platform_path(path::HIGH_SCORES), table); }

int Find_Place(const HighScoreTable& table, int score) {
    for (int i = 0; i < 10; ++i) {
        if (table.entry[i].score < score) return i;
    }
    return 15;
}

bool Write_Recordes(HighScoreTable& table, int& place, char newName[10], int length, int score) {
    for (int k = length; k < 10; ++k) newName[k] = '.';
    const std::string real = resolve_links(platform_path(path::HIGH_SCORES));
    const int lock = lock_writers(real);
    if (lock >= 0) remove_stale_copies(real);
    // Another game may have saved a record since this one read the table.
    HighScoreTable current;
    if (read_table(real, current)) {
        table = current;
        place = Find_Place(table, score);
    }
    const bool kept = place == 15 || write_keeping_file(real, table_text(table, place, newName, score));
    unlock_writers(lock);
    return kept;
}
