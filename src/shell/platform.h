// What differs between the systems the game runs on: where its files are,
// how a stored path becomes a name the system opens, the player's first
// start, and the safe write of the high-score file. One implementation a
// system, chosen by the build: platform_posix.cpp and safe_file_posix.cpp,
// platform_windows.cpp and safe_file_windows.cpp, platform_web.cpp and
// safe_file_web.cpp (the browser). Nothing else in the game asks which
// system it runs on.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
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
//  Web:     as POSIX, in the program's own file system, where the page puts
//           the files it came with; the safe write keeps the player's own in
//           the browser's storage under that name.
std::string platform_path(const char* stored);

// Gets the player's own files ready before the game reads them. Windows: the
// first start puts the fresh high-score table shipped beside the program
// into the player's folder, whole or not at all (the safe write), also when
// two games start at once; a table already there is never touched, unless it
// is empty. Web: the same, into the browser's storage. POSIX: nothing, the
// launcher has done it (packaging/tiro-ao-balao.in).
void prepare_player_files();

// ---- The safe write of the high-score file
// Reading and rewriting the high-score file wherever and however it lives: a
// link to a file elsewhere, a file shared by a group or by an access list, a
// read-only file or folder, a second hard link, a full disk, several games
// reading and writing at once, or something that is not a file at all. Knows
// nothing of the table's format.

// The bytes of the file, at most `limit` of them, read while no writer holds
// the file, so that no rewrite is seen half done. False when it cannot be
// opened at once (a named pipe never makes it wait), is not a regular file, a
// read fails, or a writer holds it for longer than a save may take.
bool read_regular_file(const std::string& path, std::size_t limit, std::string& bytes);

// What a writer makes of the file as it stands under the lock: given its
// bytes (at most the limit), or null when it cannot be read, the bytes it is
// to hold, or nothing when nothing is to be written.
using Rewrite = std::function<std::optional<std::string>(const std::string* bytes)>;

// Rewrites the file that `path` finally names (symbolic links followed) with
// what `rewrite` makes of it, under the writers' lock, which it waits for as
// long as a player would wait for a save (about ten seconds). Keeps it the
// same file: its owner, group, mode, access list and other extended
// attributes, and its other hard links. It is replaced by a new file where
// that keeps all of these, and rewritten in place where it does not, the
// folder takes no new file, or the file system locks no folder. A missing
// file is made as opening it for writing would make it.
//
// Web: the file is the browser's copy (or, while it keeps none, the page's),
// writers take turns through the Web Locks API, and the new bytes are in
// the file once the browser has committed them.
//
// True when the new bytes are in the file, or there was nothing to write.
// False when the lock could not be had (`rewrite` is then not called and
// nothing is written), when the file is not a regular file this user may open
// for writing, or when a step fails: the old file is then as it was, unless an
// in-place rewrite failed in its middle.
bool rewrite_file(const std::string& path, std::size_t limit, const Rewrite& rewrite);
