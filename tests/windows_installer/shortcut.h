// A reader of Windows shortcut files (.lnk, the Shell Link format), for what
// a Start-menu entry runs: the target from the link's location information,
// and the strings that follow it.
#pragma once

#include <string>

namespace shortcut {

struct Link {
    std::string target;            // "C:\\...\\program.exe"
    std::string workingDirectory;  // "" when the link has none
    std::string arguments;
    std::string iconLocation;
};

// Throws std::runtime_error when `file` is not a shortcut this reader knows.
Link read(const std::string& file);

}  // namespace shortcut
