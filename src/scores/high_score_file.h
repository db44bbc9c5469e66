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

// Reads the ten entries; false when the file cannot be opened or any of the
// 110 reads fails (the table is then not to be used).
bool Read_Recordes(HighScoreTable& table);

// The index at which a new score goes, or 15 when it does not enter the table.
int Find_Place(const HighScoreTable& table, int score);

// Rewrites the file with the new entry at `place` (0 to 9) and the old tenth
// entry dropped. Fills newName with full stops from `length` to 9.
void Write_Recordes(const HighScoreTable& table, int place, char newName[10], int length, int score);
