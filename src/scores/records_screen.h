// The records screen: the high-score table, and the name entry for a new record.
#pragma once

// viewOnly true: shows the stored table (score unused). False: after a lost
// game, takes a name if `score` qualifies, rewrites the file and shows the new table.
void Show_Recordes(int score, bool viewOnly);
