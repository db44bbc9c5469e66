// The images of a Windows icon file (.ico), read as Windows reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IconImage {
    int width = 0, height = 0;  // 0 in the file stands for 256
    int bitCount = 0;
    std::vector<std::uint8_t> bytes;  // as stored: a PNG, or a bitmap's header, colours and mask
    bool png() const;
    // A bitmap image's pixels as 0xAARRGGBB, row by row from the top; a pixel
    // whose mask bit is set counts as fully see-through. Empty for a PNG.
    std::vector<std::uint32_t> argb() const;
};

// Every image of the file, in its order; throws std::runtime_error when the
// file cannot be read or its directory does not match its contents.
std::vector<IconImage> read_icon_file(const std::string& file);
