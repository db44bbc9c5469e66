/*
 * Reads a whole .ico into memory and cuts it into images by its directory, insisting that they lie
 * back to back in directory order and fill the file exactly. argb() later decodes the stored bytes
 * of a 32-bit bitmap, whose colours are followed by a one-bit mask.
 */
#include "icon_file.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

unsigned le16(const std::vector<std::uint8_t>& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return le16(b, at) | static_cast<std::uint32_t>(le16(b, at + 2)) << 16;
}

}  // namespace

bool IconImage::png() const { return bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P'; }

std::vector<std::uint32_t> IconImage::argb() const {
    if (png() || bitCount != 32 || le32(bytes, 0) != 40) return {};
    const std::size_t header = 40, colours = header + std::size_t(width) * height * 4;
    // One bit a pixel, each row padded to four bytes: a width of 48 gives 79 / 32 * 4 = 8 bytes.
    const std::size_t maskRow = (std::size_t(width) + 31) / 32 * 4;
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        const std::size_t row = std::size_t(height - 1 - y);  // stored bottom up
        for (int x = 0; x < width; ++x) {
            const std::size_t at = header + (row * width + x) * 4;
            // The leftmost pixel is the byte's highest bit: x = 10 tests 0x20 in the row's second
            // byte.
            const bool masked = bytes.at(colours + row * maskRow + x / 8) & (0x80 >> (x % 8));
            // Stored blue, green, red, alpha, so the little-endian read already gives 0xAARRGGBB.
            const std::uint32_t bgra = le32(bytes, at);
            pixels.push_back(masked ? 0 : (bgra & 0xff000000u) | (bgra & 0xffffffu));
        }
    }
    return pixels;
}

std::vector<IconImage> read_icon_file(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (b.size() < 6 || le16(b, 0) != 0 || le16(b, 2) != 1) throw std::runtime_error("not an icon file: " + file);
    std::vector<IconImage> images(le16(b, 4));
    // Where the next image must start, at first just past the directory: 102 for six images. A
    // gap, an overlap or another order throws below.
    std::size_t end = 6 + 16 * images.size();
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::size_t entry = 6 + 16 * i;
        IconImage& image = images[i];
        image.width = b.at(entry) ? b.at(entry) : 256;
        image.height = b.at(entry + 1) ? b.at(entry + 1) : 256;
        image.bitCount = static_cast<int>(le16(b, entry + 6));
        const std::size_t size = le32(b, entry + 8), offset = le32(b, entry + 12);
        if (offset != end || offset + size > b.size()) throw std::runtime_error("icon images out of place: " + file);
        image.bytes.assign(b.begin() + static_cast<std::ptrdiff_t>(offset),
                           b.begin() + static_cast<std::ptrdiff_t>(offset + size));
        end = offset + size;
    }
    if (end != b.size()) throw std::runtime_error("bytes after the last icon image: " + file);
    return images;
}
