// The ten-entry high-score table and its text file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "scores/high_score_table.h"

struct HighScoreEntry {
    char name[kNameLength];  // exactly ten characters, no terminator
    std::int32_t score;
};

struct HighScoreTable {
    HighScoreEntry entry[kTableRows];  // entry[0] is the best result
};

// Reads the ten entries; false when the file cannot be opened at once, is not
// a regular file, or any of the 110 reads fails within its first 64 KiB (the
// table is then not to be used).
bool Read_Recordes(HighScoreTable& table);

// The ten entries of a table file's bytes in the form this game writes
// them, on this system; nothing when they hold no table.
std::optional<std::string> table_file_text(const std::string& bytes);

// The index at which a new score goes, or kNotPlaced when it does not enter the table.
int Find_Place(const HighScoreTable& table, int score);

// What Write_Recordes did with a new record: the table it went into and its
// place there, which give the ten lines the file holds now, or was to hold
// when the write failed.
struct SavedRecord {
    bool kept;               // false when the new record could not be kept
    HighScoreTable table;    // the ten entries it went among: as read again, or as given
    int place;               // 0 to 9; kNotPlaced when the score no longer entered, and nothing was written
    char name[kNameLength];  // the typed name filled up with full stops
};

// Rewrites the file with the new entry at its place and the old tenth entry
// dropped. The name is the first `length` characters of newName. Under the
// writers' lock the file is read again: when that read succeeds, the new
// entry goes into the table just read, at the place found there; otherwise
// into `table` at `place` (0 to 9), as given.
SavedRecord Write_Recordes(const HighScoreTable& table, int place, const char newName[kNameLength],
                           int length, int score);
