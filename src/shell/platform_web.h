// Shared by the web implementations of the platform seam
// (shell/platform_web.cpp, shell/safe_file_web.cpp).
#pragma once

#include <cstddef>
#include <string>

// The page's own copy of a file it came with (the pictures, sounds and the
// fresh high-score table, fetched into the program's file system at start),
// at most `limit` bytes of it; false when the page has none.
bool read_packaged_file(const std::string& path, std::size_t limit, std::string& bytes);
