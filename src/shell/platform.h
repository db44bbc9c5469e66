// What differs between the systems the game runs on: where its files are,
// how a stored path becomes a name the system opens, the player's own
// folder, and the safe write of the high-score file. One implementation a
// system, chosen by the build: platform_posix.cpp and platform_windows.cpp,
// and for the safe write, whose policy is safe_file.cpp, the primitives of
// safe_file_posix.cpp and safe_file_windows.cpp (safe_file_system.h). A new
// system adds its own two files and nothing else. The browser, whose storage
// is no file system, has its own safe write over it as well
// (platform_web.cpp, safe_file_web.cpp). Nothing else in the game asks which
// system it runs on.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// The file name under which this system opens the file stored as `stored`
// ("images\\sky.bmp"; backslashes, exact letter case).
//  POSIX:   '\' becomes '/', relative to the working folder (the launcher
//           starts the installed game in the player's own folder).
//  Windows: the stored folder docs\ (the high-score table) is the player's
//           own, under their roaming application data; every other file is
//           the game's, beside the program, whatever the working folder.
//           UTF-8: the library and the safe write open it with the system's
//           wide-character calls, so any character in the path works.
//  Web:     as POSIX, in the program's own file system, where the page puts
//           the files it came with; the safe write keeps the player's own in
//           the browser's storage under that name.
std::string platform_path(const char* stored);

// How this system's text files end a line: "\n", or "\r\n" on Windows.
const char* text_line_end();

// ---- The player's own files
// Whether the player's high-score table is kept apart from the game's files:
// on POSIX when the game is installed (the launcher runs it in the player's
// own folder, which it has made), on Windows always, in the player's roaming
// application data, where the folders on the way are made here; in the
// browser always, in its storage. When it is, `fresh` gets the fresh table
// shipped with the game, as it is, or nothing when it cannot be read.
bool keeps_player_table_apart(std::optional<std::string>& fresh);

// Whether the game starts all the same when the player's table could not be
// made at `table` (platform_path's name). POSIX: no; the player is told which
// file could not be made, through which link, on standard error and, with
// no terminal to show it but a display, in a box. Windows and the browser:
// yes; the records screen says the table is missing.
bool start_without_table(const std::string& table);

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

// Whether nothing stands at `path` (links followed), or only an empty file:
// nothing a player could lose.
bool holds_nothing(const std::string& path);
