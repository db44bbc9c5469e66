// Reading and rewriting the high-score file wherever and however it lives: a
// link to a file elsewhere, a file shared by a group, a read-only file or
// folder, a full disk, two games writing at once, or something that is not a
// file at all. Knows nothing of the table's format.
#pragma once

#include <cstddef>
#include <string>

// The bytes of the file, at most `limit` of them. False when it cannot be
// opened at once (a named pipe never makes it wait), is not a regular file, or
// a read fails.
bool read_regular_file(const std::string& path, std::size_t limit, std::string& bytes);

// The path of the file that `path` finally names, following symbolic links;
// the file itself may be missing. `path` itself when the links go round.
std::string resolve_links(const std::string& path);

// The writers' lock of the file at `real` (a path from resolve_links), taken
// on its folder, which stays when the file is replaced. Waits a few seconds
// for another writer at most; -1 when no lock could be had, and the write
// then goes on without one.
int lock_writers(const std::string& real);
void unlock_writers(int lock);

// Removes what killed writes left beside `real`: the regular files named
// after it with a dot and six letters or digits ("Register_File.dat.a1B2c3"),
// the temporary files of write_keeping_file. Only while holding the lock,
// which every write holds from making such a file to renaming it, so any
// found then is stale.
void remove_stale_copies(const std::string& real);

// Puts `bytes` in place of the file at `real` and keeps it the same file: its
// owner, group and mode, and its other hard links. Replaces it by a new file
// where that keeps all of these, and rewrites it in place where it does not
// or the folder takes no new file. False when the file is not a regular file
// this user may open for writing, or a step fails: the old file is then as it
// was, unless an in-place rewrite failed in its middle. A missing file is
// made as opening it for writing would make it.
bool write_keeping_file(const std::string& real, const std::string& bytes);
