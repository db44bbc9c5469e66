// The one way the generator writes a file. A failed write of any kind stops
// the generator with the file's name, and the build with it, so that a full
// disk or a read-only folder never leaves a truncated picture, sound or tune
// behind a green build.
#pragma once

#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Writes `bytes` as the whole of the file at `path`. When the file cannot be
// opened, written or closed, removes what was written of it, says
// "assetgen: cannot write PATH: REASON" on standard error and exits with 1.
void write_file(const std::string& path, const Bytes& bytes);

// write_file for the file of the game folder `gameDir` stored as `stored`.
void write_game_file(const std::string& gameDir, const char* stored, const Bytes& bytes);

// Makes the folder and those above it; stops the same way when it cannot.
void make_folder(const std::string& path);
