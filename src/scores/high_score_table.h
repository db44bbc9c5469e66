// The shape of the high-score table, for the file, the screens and the name
// entry alike.
#pragma once

inline constexpr int kTableRows = 10;   // entries in the table, lines in its file
inline constexpr int kNameLength = 10;  // characters of a name, full stops filling the rest
inline constexpr int kNotPlaced = 15;   // the place of a score that does not enter the table
