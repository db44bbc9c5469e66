// Where the game's files are on the system it runs on, and how a stored path
// becomes a name the system opens. One implementation a system, chosen by the
// build: platform_posix.cpp, platform_windows.cpp. The safe write of the
// high-score file has its pair beside it (shell/safe_file.h, with
// safe_file_posix.cpp and safe_file_windows.cpp). Nothing else in the game asks
// which system it runs on.
#pragma once

#include <string>

// The file name under which this system opens the file stored as `stored`
// ("images\\sky.bmp"; backslashes, exact letter case).
//  POSIX:   '\' becomes '/', relative to the working folder (the launcher
//           starts the game in the player's own folder).
//  Windows: the stored folder docs\ (the high-score table) is the player's
//           own, under their roaming application data; every other file is
//           the game's, beside the program, whatever the working folder.
//           UTF-8: the library and the safe write open it with the system's
//           wide-character calls, so any character in the path works.
std::string platform_path(const char* stored);

// Gets the player's own files ready before the game reads them. Windows: the
// first start puts the fresh high-score table shipped beside the program
// into the player's folder, whole or not at all (the safe write), also when
// two games start at once; a table already there is never touched, unless it
// is empty. POSIX: nothing, the launcher has done it
// (packaging/tiro-ao-balao.in).
void prepare_player_files();
