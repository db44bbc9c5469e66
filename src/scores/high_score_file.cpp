#include "scores/high_score_file.h"

#include <optional>
#include <sstream>
#include <string>

#include "shell/catalogue.h"
#include "shell/interruptions.h"
#include "shell/platform.h"

namespace {

// A valid table is a few hundred bytes; blank lines and blanks between the
// fields may make it longer, but nothing of a table lies this far in.
constexpr std::size_t kReadLimit = 64 * 1024;

// What an editor saving "UTF-8 with BOM" (Notepad) puts first; the table
// is read past it, and always written without.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool parse_table(const std::string& bytes, HighScoreTable& table) {
    std::istringstream text(bytes.compare(0, 3, kByteOrderMark) == 0 ? bytes.substr(3) : bytes);
    // Every extraction skips whitespace first, so line ends of either kind,
    // blank lines and blanks between the fields do not matter. A failed read
    // fails all the later ones too, so one test at the end covers all 110.
    for (HighScoreEntry& entry : table.entry) {
        for (char& c : entry.name) text >> c;
        text >> entry.score;
    }
    return !text.fail();
}

void append_line(std::string& text, const char name[kNameLength], std::int32_t score) {
    text.append(name, kNameLength);
    text += std::to_string(score);
    // As a text-mode stream writes a line feed on this system.
    text += text_line_end();
}

std::string table_text(const HighScoreTable& table, int place, const char newName[kNameLength], int score) {
    std::string text;
    for (int i = 0; i < place; ++i) append_line(text, table.entry[i].name, table.entry[i].score);
    append_line(text, newName, score);
    for (int i = place; i < kTableRows - 1; ++i) append_line(text, table.entry[i].name, table.entry[i].score);
    // A first name that starts with the mark's three letters ("ï»¿" in
    // Latin-1) would be read past as the mark: a mark before it keeps it.
    if (text.compare(0, 3, kByteOrderMark) == 0) text.insert(0, kByteOrderMark);
    return text;
}

}  // namespace

bool Read_Recordes(HighScoreTable& table) {
    std::string bytes;
    return read_regular_file(platform_path(path::HIGH_SCORES), kReadLimit, bytes) &&
           parse_table(bytes, table);
}

std::optional<std::string> table_file_text(const std::string& bytes) {
    HighScoreTable table;
    if (!parse_table(bytes, table)) return std::nullopt;
    std::string text;
    for (const HighScoreEntry& entry : table.entry) append_line(text, entry.name, entry.score);
    return text;
}

int Find_Place(const HighScoreTable& table, int score) {
    for (int i = 0; i < kTableRows; ++i) {
        if (table.entry[i].score < score) return i;
    }
    return kNotPlaced;
}

SavedRecord Write_Recordes(const HighScoreTable& table, int place, const char newName[kNameLength],
                           int length, int score) {
    SavedRecord saved{false, table, place, {}};
    for (int k = 0; k < kNameLength; ++k) saved.name[k] = k < length ? newName[k] : '.';
    const SaveInProgress holding;
    saved.kept = rewrite_file(platform_path(path::HIGH_SCORES), kReadLimit, [&](const std::string* bytes) {
        // Another game may have saved a record since this one read the table.
        HighScoreTable current;
        if (bytes && parse_table(*bytes, current)) {
            saved.table = current;
            saved.place = Find_Place(current, score);
        }
        return saved.place == kNotPlaced
                   ? std::nullopt
                   : std::optional<std::string>(table_text(saved.table, saved.place, saved.name, score));
    });
    return saved;
}
