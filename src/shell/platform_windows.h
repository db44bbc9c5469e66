// Shared by the Windows implementations of the platform seam
// (shell/platform_windows.cpp, shell/safe_file_windows.cpp). Windows names
// files in UTF-16; the game keeps every path in UTF-8, as the library takes
// them.
#pragma once

#include <string>

std::wstring widened(const std::string& utf8);
std::string narrowed(const std::wstring& utf16);
