// Reading and rewriting the high-score file wherever and however it lives: a
// link to a file elsewhere, a file shared by a group or by an access list, a
// read-only file or folder, a second hard link, a full disk, several games
// reading and writing at once, or something that is not a file at all. Knows
// nothing of the table's format.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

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
// True when the new bytes are in the file, or there was nothing to write.
// False when the lock could not be had (`rewrite` is then not called and
// nothing is written), when the file is not a regular file this user may open
// for writing, or when a step fails: the old file is then as it was, unless an
// in-place rewrite failed in its middle.
bool rewrite_file(const std::string& path, std::size_t limit, const Rewrite& rewrite);
