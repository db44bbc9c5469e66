// High-score tables the tests start the game on.
#pragma once

#include <string>

namespace tables {

// Its lowest score is below 0, so the score of a game lost without a hit
// enters the table, in its last row.
inline const char kLow[] =
    "MARIA.....300\nJOAO......250\nANA.......200\nPEDRO.....160\nJULIA.....120\n"
    "LUCAS.....90\nBIA.......60\nRAFA......40\nTETE......20\nZECA......-10\n";

// The first `count` lines of a table: one too few is a damaged table.
inline std::string first_lines(const std::string& table, int count) {
    std::string::size_type end = 0;
    for (int i = 0; i < count; ++i) {
        const std::string::size_type lineEnd = table.find('\n', end);
        if (lineEnd == std::string::npos) return table;
        end = lineEnd + 1;
    }
    return table.substr(0, end);
}

}  // namespace tables
