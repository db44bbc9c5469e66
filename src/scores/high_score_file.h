// The ten-entry high-score table and its text file.
#pragma once

#include <cstdint>

struct HighScoreEntry {
    char name[10];  // exactly ten characters, no terminator
    std::int32_t score;
};

struct HighScoreTable {
    HighScoreEntry entry[10];  // entry[0] is the best result
};

// Reads the ten entries; false when the file cannot be opened at once, is not
// a regular file, or any of the 110 reads fails within its first 64 KiB (the
// table is then not to be used).
bool Read_Recordes(HighScoreTable& table);

// The index at which a new score goes, or 15 when it does not enter the table.
int Find_Place(const HighScoreTable& table, int score);

// Rewrites the file with the new entry at its place and the old tenth entry
// dropped; fills newName with full stops from `length` to 9. Under the
// writers' lock the file is read again: when that read succeeds, `table`
// becomes the table just read and `place` the new entry's place in it (15,
// and nothing written, when the score no longer enters); otherwise `table`
// and `place` (0 to 9) are used as given. Either way they then give the ten
// lines the file holds now, or was to hold when the write failed. False when
// the new record could not be kept.
bool Write_Recordes(HighScoreTable& table, int& place, char newName[10], int length, int score);
