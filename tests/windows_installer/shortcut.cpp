/*
 * Loads a whole shortcut into memory and walks it with one running offset: a fixed header, an
 * optional ID list, an optional link information block, then up to five counted strings. Flag bits
 * in the header tell which parts are there. Each part present has to be stepped over even if its
 * content is not wanted, since the next begins where it ends. Reads go through a bounds check that
 * turns a truncated file into an exception.
 */
#include "shortcut.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace shortcut {

namespace {

// The header's LinkFlags.
enum : std::uint32_t {
    HAS_ID_LIST = 0x1,
    HAS_LINK_INFO = 0x2,
    HAS_NAME = 0x4,
    HAS_RELATIVE_PATH = 0x8,
    HAS_WORKING_DIR = 0x10,
    HAS_ARGUMENTS = 0x20,
    HAS_ICON_LOCATION = 0x40,
    IS_UNICODE = 0x80,
};
constexpr std::size_t kHeaderSize = 0x4c;

class Bytes {
public:
    explicit Bytes(std::string data) : data_(std::move(data)) {}
    std::uint32_t u16(std::size_t at) const { return byte(at) | byte(at + 1) << 8; }
    // Numbers are little-endian: the bytes 4c 00 00 00 give 0x4c.
    std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
    // A NUL-ended string of one-byte characters (the system's code page; our
    // paths are ASCII).
    std::string narrow(std::size_t at) const {
        std::string s;
        while (byte(at)) s += static_cast<char>(byte(at++));
        return s;
    }
    // At most `count` UTF-16 units at `at`, up to a NUL, as UTF-8 (a count
    // may or may not take in the ending NUL).
    std::string wide(std::size_t at, std::size_t count) const {
        std::string s;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t c = u16(at + 2 * i);
            if (c == 0) break;
            if (c < 0x80) {
                s += static_cast<char>(c);
            } else if (c < 0x800) {
                s += static_cast<char>(0xc0 | c >> 6);
                s += static_cast<char>(0x80 | (c & 0x3f));
            } else {
                // Three bytes from 0x800 up: 0x20ac becomes e2 82 ac.
                s += static_cast<char>(0xe0 | c >> 12);
                s += static_cast<char>(0x80 | (c >> 6 & 0x3f));
                s += static_cast<char>(0x80 | (c & 0x3f));
            }
        }
        return s;
    }

private:
    std::uint32_t byte(std::size_t at) const {
        if (at >= data_.size()) throw std::runtime_error("shortcut ends early");
        return static_cast<unsigned char>(data_[at]);
    }
    std::string data_;
};

}  // namespace

Link read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file);
    const Bytes b{std::string(std::istreambuf_iterator<char>(in), {})};
    if (b.u32(0) != kHeaderSize || b.u32(4) != 0x00021401) throw std::runtime_error(file + " is no shortcut");
    const std::uint32_t flags = b.u32(0x14);
    std::size_t at = kHeaderSize;
    // The list's 16-bit size leaves out its own two bytes: a size of 0x14 moves the offset by
    // 0x16.
    if (flags & HAS_ID_LIST) at += 2 + b.u16(at);

    Link link;
    if (flags & HAS_LINK_INFO) {
        // Offsets inside the block count from its start, so that start is kept.
        const std::size_t info = at;
        const std::uint32_t headerSize = b.u32(info + 4);
        const std::uint32_t volumeAndLocalBasePath = 0x1;
        if (b.u32(info + 8) & volumeAndLocalBasePath) {
            // The Unicode base path and suffix when the header has them.
            if (headerSize >= 0x24) {
                // No length is stored for these strings; the NUL alone ends them. The target is
                // base path and suffix joined.
                link.target =
                    b.wide(info + b.u32(info + 0x1c), SIZE_MAX) + b.wide(info + b.u32(info + 0x20), SIZE_MAX);
            } else {
                link.target = b.narrow(info + b.u32(info + 0x10)) + b.narrow(info + b.u32(info + 0x18));
            }
        }
        // This size includes its own field, so nothing is added.
        at += b.u32(info);
    }
    // The strings that follow, each a count of characters and the characters.
    auto next = [&](std::uint32_t flag) {
        // An absent string takes no bytes, not even a count.
        if (!(flags & flag)) return std::string();
        const std::size_t count = b.u16(at);
        const std::size_t width = flags & IS_UNICODE ? 2 : 1;
        // narrow reads on to the next NUL, which may lie beyond this string, so the result is cut
        // to the count.
        std::string s = width == 2 ? b.wide(at + 2, count) : b.narrow(at + 2).substr(0, count);
        at += 2 + count * width;
        return s;
    };
    // The first two results are dropped, but the calls move the offset on; the order of the five
    // is the file's.
    next(HAS_NAME);
    next(HAS_RELATIVE_PATH);
    link.workingDirectory = next(HAS_WORKING_DIR);
    link.arguments = next(HAS_ARGUMENTS);
    link.iconLocation = next(HAS_ICON_LOCATION);
    return link;
}

}  // namespace shortcut
