// Feeds the high-score reader arbitrary files, the one input a player edits by
// hand. Each input is checked three ways:
//  - the reader accepts exactly the files that the reading rule accepts, with
//    the same names and scores (a model of the rule below);
//  - whatever it accepts, rewritten with a new entry at each of the ten places
//    (the file damaged meanwhile, so that the rewrite uses the table and place
//    it is given), reads back as that table: the new entry in its place, the
//    entries below it moved down one, the old last entry gone;
//  - rewritten over the file itself, the new entry goes where the table read
//    again gives it a place, and a score that enters nowhere leaves the file
//    as it was.
// A mismatch aborts, so libFuzzer keeps the input that shows it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "scores/high_score_file.h"
#include "shell/catalogue.h"
#include "shell/platform.h"

namespace {

std::string folder;  // the working directory the game's relative path resolves in

void remove_folder() {
    std::remove(platform_path(path::HIGH_SCORES).c_str());
    rmdir("docs");
    if (chdir("/") == 0) rmdir(folder.c_str());
}

// libFuzzer keeps the input; the working folder goes.
[[noreturn]] void fail(const char* what, int place = -1) {
    std::fprintf(stderr, "high-score file: %s", what);
    if (place >= 0) std::fprintf(stderr, " (new entry at %d)", place);
    std::fprintf(stderr, "\n");
    remove_folder();
    std::abort();
}

bool is_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The reading rule, restated: a UTF-8 byte-order mark (EF BB BF) that opens
// the file is passed over; before each of the 100 name characters and each
// of the ten scores, skip whitespace; a score is an optional sign and at least
// one digit, up to the first non-digit, within the signed 32-bit range. Only
// the first 64 KiB of a file are read.
std::optional<HighScoreTable> model_read(const std::uint8_t* data, std::size_t size) {
    size = std::min<std::size_t>(size, 64 * 1024);
    std::size_t at = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
    auto skip = [&] {
        while (at < size && is_blank(data[at])) ++at;
    };
    HighScoreTable table{};
    for (HighScoreEntry& entry : table.entry) {
        for (char& c : entry.name) {
            skip();
            if (at == size) return std::nullopt;
            c = static_cast<char>(data[at++]);
        }
        skip();
        const bool negative = at < size && data[at] == '-';
        if (at < size && (data[at] == '-' || data[at] == '+')) ++at;
        const std::size_t digits = at;
        std::int64_t value = 0;
        for (; at < size && data[at] >= '0' && data[at] <= '9'; ++at) {
            value = value * 10 + (data[at] - '0');
            if (value > std::int64_t{1} << 32) value = std::int64_t{1} << 32;  // out of range either way
        }
        if (at == digits) return std::nullopt;
        if (negative) value = -value;
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        entry.score = static_cast<std::int32_t>(value);
    }
    return table;
}

bool same(const HighScoreEntry& a, const HighScoreEntry& b) {
    return std::memcmp(a.name, b.name, 10) == 0 && a.score == b.score;
}

bool same(const HighScoreTable& a, const HighScoreTable& b) {
    for (int i = 0; i < 10; ++i) {
        if (!same(a.entry[i], b.entry[i])) return false;
    }
    return true;
}

void write_file(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(platform_path(path::HIGH_SCORES).c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror("writing the input");
        std::abort();
    }
}

// A new entry as the records screen makes one: up to ten name characters that
// are never whitespace (any other byte, 0 included), and any score. Drawn from
// the input so that each input always gets the same one.
struct NewEntry {
    char name[10];
    int length;
    int score;
};

NewEntry new_entry(const std::uint8_t* data, std::size_t size) {
    std::uint64_t seed = 1469598103934665603u;
    for (std::size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 1099511628211u;
    std::mt19937_64 random(seed);
    NewEntry entry{};
    entry.length = static_cast<int>(random() % 11);
    for (int k = 0; k < entry.length; ++k) {
        int c;
        do c = static_cast<int>(random() % 256);
        while (is_blank(c));
        entry.name[k] = static_cast<char>(c);
    }
    // Fill the unused cells with bytes that must be overwritten by full stops.
    for (int k = entry.length; k < 10; ++k) entry.name[k] = '#';
    constexpr int edges[] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0, -1, 10};
    const std::uint64_t pick = random() % 8;
    entry.score = pick < 5 ? edges[pick] : static_cast<int>(static_cast<std::uint32_t>(random()));
    return entry;
}

// The file read back must be `old` with `expected` at `place`.
void expect_file(const HighScoreTable& old, const HighScoreEntry& expected, int place) {
    HighScoreTable back{};
    if (!Read_Recordes(back)) fail("a written file does not read back", place);
    for (int i = 0; i < 10; ++i) {
        const HighScoreEntry& want = i < place ? old.entry[i] : i == place ? expected : old.entry[i - 1];
        if (!same(back.entry[i], want)) fail("a written file reads back as another table", place);
    }
}

HighScoreEntry filled(const NewEntry& entry) {
    HighScoreEntry expected{};
    std::memcpy(expected.name, entry.name, static_cast<std::size_t>(entry.length));
    std::memset(expected.name + entry.length, '.', static_cast<std::size_t>(10 - entry.length));
    expected.score = entry.score;
    return expected;
}

// An empty file does not read, so the rewrite keeps the table and place given.
void check_rewrite_at(const HighScoreTable& old, const NewEntry& entry, int place) {
    write_file(reinterpret_cast<const std::uint8_t*>(""), 0);
    const SavedRecord saved = Write_Recordes(old, place, entry.name, entry.length, entry.score);
    if (!saved.kept) fail("the rewrite failed", place);
    const HighScoreEntry expected = filled(entry);
    if (std::memcmp(saved.name, expected.name, 10) != 0)
        fail("the new name is not filled up with full stops", place);
    if (saved.place != place || !same(saved.table, old)) fail("the rewrite moved the entry", place);
    expect_file(old, expected, place);
}

// Over the readable file: the place is found again in the table read there,
// whatever stale table and place the rewrite is handed.
void check_rewrite_over(const std::uint8_t* data, std::size_t size, const HighScoreTable& old,
                        const NewEntry& entry) {
    write_file(data, size);
    int place = 15;
    for (int i = 9; i >= 0; --i) {
        if (old.entry[i].score < entry.score) place = i;
    }
    const SavedRecord saved = Write_Recordes(HighScoreTable{}, 0, entry.name, entry.length, entry.score);
    if (!saved.kept) fail("the rewrite failed", place);
    if (saved.place != place || !same(saved.table, old))
        fail("the rewrite did not take the table read again", place);
    if (place == 15) {
        std::FILE* file = std::fopen(platform_path(path::HIGH_SCORES).c_str(), "rb");
        std::string bytes(size + 1, '\0');
        const std::size_t got = file ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
        if (file) std::fclose(file);
        if (got != size || std::memcmp(bytes.data(), data, size) != 0)
            fail("a score that enters nowhere changed the file");
        return;
    }
    expect_file(old, filled(entry), place);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The game opens its file by a relative path: give it a folder of its own,
    // in memory when the machine has one, so that the many rewrites stay cheap.
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string name = base + "/tiro-fuzz-XXXXXX";
    if (!mkdtemp(name.data()) || chdir(name.c_str()) != 0 || mkdir("docs", 0700) != 0) {
        std::perror("making the working folder");
        std::abort();
    }
    folder = name;
    std::atexit(remove_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_file(data, size);
    HighScoreTable table;
    const bool read = Read_Recordes(table);
    const std::optional<HighScoreTable> expected = model_read(data, size);
    if (read != expected.has_value()) fail(read ? "accepts a file the rule refuses" : "refuses a valid file");
    if (!read) return 0;
    for (int i = 0; i < 10; ++i) {
        if (!same(table.entry[i], expected->entry[i])) fail("reads other names or scores than the rule");
    }
    const NewEntry entry = new_entry(data, size);
    check_rewrite_over(data, size, table, entry);
    for (int place = 0; place < 10; ++place) check_rewrite_at(table, entry, place);
    return 0;
}
