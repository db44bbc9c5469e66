/*
 * Maps stored names to POSIX ones: "images\\sky.bmp" becomes "images/sky.bmp", letter case kept.
 */
#include "shell/platform.h"

std::string platform_path(const char* stored) {
    std::string mapped(stored);
    for (char& c : mapped) {
        if (c == '\\') c = '/';
    }
    return mapped;
}

const char* text_line_end() { return "\n"; }
