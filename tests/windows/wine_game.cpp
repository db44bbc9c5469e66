/*
 * Runs the unpacked Windows game under Wine and reads back what it shows. Unpacked turns the zip
 * into a GameDir, and options() builds the command that starts a program in a prefix with its
 * message boxes traced. The Session that results is what messages(), message_open(),
 * answer_message() and window_icon() query, the first through its standard error and the others
 * through its X display. The table and backtrace functions need only the prefix. Failures in the
 * file helpers and in unpacking are thrown as std::runtime_error, while queries that find nothing
 * return an empty or false result.
 */
#include "wine_game.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "text_files.h"

namespace fs = std::filesystem;

namespace wine {

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("wine: " + what); }

std::string temporary_folder(const std::string& parent, const char* prefix) {
    fs::create_directories(parent);
    // mkdtemp replaces the six X's inside this string's own buffer, so the pattern becomes the
    // name returned. It creates only the last folder of the path, hence create_directories first.
    std::string pattern = parent + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) fail("cannot make a folder from " + pattern);
    return pattern;
}

std::string tmp() {
    const char* base = getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the folders would be made at the filesystem root.
    return base && *base ? base : "/tmp";
}

void write_file(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) fail("cannot write " + file);
}

// The trace's escapes (\n, \t, \", \\ and \xHHHH) taken off again, from just
// after the opening quote; `at` ends after the closing one.
std::string unescaped(const std::string& text, std::size_t& at) {
    std::string out;
    while (at < text.size() && text[at] != '"') {
        char c = text[at++];
        if (c == '\\' && at < text.size()) {
            c = text[at++];
            // An escaped quote or backslash matches none of these cases and is kept as it is.
            // Having been consumed here, the quote cannot end the loop.
            if (c == 'n') c = '\n';
            else if (c == 't') c = '\t';
            else if (c == 'r') c = '\r';
            else if (c == 'x') {
                // Exactly four hex digits are taken, so a digit that belongs to the text after
                // them is not swallowed. For example, \x00e3 gives 0xE3, which becomes the bytes
                // C3 A3.
                const unsigned unit = static_cast<unsigned>(std::stoul(text.substr(at, 4), nullptr, 16));
                at += 4;
                if (unit < 0x80) {
                    c = static_cast<char>(unit);
                } else {  // two or three bytes of UTF-8
                    if (unit >= 0x800) out += static_cast<char>(0xE0 | unit >> 12);
                    else out += static_cast<char>(0xC0 | unit >> 6);
                    if (unit >= 0x800) out += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
                    // The last byte goes through c, so the append shared with plain characters
                    // adds it after the leading ones.
                    c = static_cast<char>(0x80 | (unit & 0x3F));
                }
            }
        }
        out += c;
    }
    // If the text ends without a closing quote, this leaves the position past the end, where the
    // next find in messages() returns npos and ends its loop.
    ++at;
    return out;
}

// The message box: titled like the game, and not its 800 x 600 window.
e2e::Display::Window find_box(const e2e::Session& game) {
    return game.screen().find([](const e2e::Display::Window& w) {
        return w.title == "tiro-ao-balao" && !(w.width == 800 && w.height == 600);
    });
}

bool ran(const e2e::ExitStatus& status) { return status.finished && status.code == 0; }

// The stripped program's frames in a winedbg backtrace ("in tiro-ao-balao
// (+0x7aed4)") named from the symbols the Windows build keeps beside it:
// " = _win_input_register_event+0x44" is added to each such line.
void name_program_frames(const std::string& file) {
    const std::string listing = file + ".symbols", header = file + ".header";
    // If either tool fails, the backtrace stays as it was written, only without names.
    if (!ran(e2e::run({{MINGW_NM, "-n", "-C", WINDOWS_SYMBOLS}, {}, "", listing})) ||
        !ran(e2e::run({{MINGW_OBJDUMP, "-p", WINDOWS_SYMBOLS}, {}, "", header}))) {
        return;
    }
    std::istringstream headerLines(file_bytes(header));
    unsigned long long base = 0;
    for (std::string line; std::getline(headerLines, line);) {
        // The value is the last word of the line, in hexadecimal. It is needed because the symbols
        // have absolute addresses and the frames only offsets from the image base.
        if (line.rfind("ImageBase", 0) == 0) base = std::stoull(line.substr(line.find_last_of(" \t") + 1), nullptr, 16);
    }
    std::map<unsigned long long, std::string> functions;
    std::istringstream symbols(file_bytes(listing));
    for (std::string line; std::getline(symbols, line);) {
        std::istringstream fields(line);
        std::string address, kind, name;
        // Only code symbols are kept. The kind is tested before the address is converted, so a
        // line without an address never reaches stoull. The rest of the line is the name, since
        // demangled C++ names can contain spaces.
        if (fields >> address >> kind && (kind == "t" || kind == "T") && std::getline(fields >> std::ws, name)) {
            functions[std::stoull(address, nullptr, 16)] = name;
        }
    }
    fs::remove(listing);
    fs::remove(header);
    if (functions.empty()) return;

    const std::string frame = " in tiro-ao-balao (+0x";
    std::istringstream lines(file_bytes(file));
    std::string named;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(frame);
        if (at != std::string::npos) {
            // stoull stops at the closing parenthesis. With a base of 0x140000000, the offset
            // 0x7aed4 gives 0x14007aed4.
            const unsigned long long address = base + std::stoull(line.substr(at + frame.size()), nullptr, 16);
            // upper_bound finds the first function that starts after the address, so the one
            // before it contains the frame: a start of 0x14007ae90 gives +0x44. When there is none
            // before it, the line stays unnamed.
            auto function = functions.upper_bound(address);
            if (function != functions.begin()) {
                --function;
                std::ostringstream name;
                name << " = " << function->second << "+0x" << std::hex << address - function->first;
                line += name.str();
            }
        }
        named += line + "\n";
    }
    write_file(file, named);
}

}  // namespace

// ---------------------------------------------------------------- Unpacked

Unpacked::Unpacked(const std::string& parent)
    : inside_(parent.empty() ? "" : parent + "/" ZIP_FOLDER "/") {
    const std::string download = temporary_folder(tmp(), "tiro-zip");
    fs::create_directories(download + "/" + parent);
    if (!ran(e2e::run({{CMAKE_COMMAND, "-E", "tar", "xf", WINDOWS_ZIP}, {}, download + "/" + parent}))) {
        fs::remove_all(download);
        fail("cannot unpack " WINDOWS_ZIP);
    }
    // The root chosen here must agree with inside_: without a parent it is the game folder itself,
    // with one it is the folder above the parent, so that the parent stays part of each path.
    dir_ = std::make_unique<e2e::GameDir>(parent.empty() ? download + "/" ZIP_FOLDER : download);
    fs::remove_all(download);
}

std::string Unpacked::relative(const std::string& relative) const { return inside_ + relative; }

std::string Unpacked::file(const std::string& relative) const { return dir_->path(inside_ + relative); }

// ---------------------------------------------------------------- the prefix

e2e::Options options(const Prefix& prefix, const std::string& program, const std::string& elsewhere) {
    e2e::Options options;
    // Wine itself is not to be watched by the harness's shim.
    options.command = {"env", "-u", "LD_PRELOAD", "-C", elsewhere, WINE, program};
    // messages() depends on this trace; without the relay lines it would find no texts.
    options.env = prefix.environment(Trace::MESSAGE_BOXES);
    options.windowClass = "tiro-ao-balao.exe";
    return options;
}

std::string table(const Prefix& prefix) { return prefix.roaming() + "/TiroAoBalao/docs/Register_File.dat"; }

void write_table(const Prefix& prefix, const std::string& bytes) {
    // The game may not have run in this prefix yet, so the table's folder may be missing.
    fs::create_directories(fs::path(table(prefix)).parent_path());
    write_file(table(prefix), bytes);
}

void keep_backtraces(const Prefix& prefix, const std::string& file) {
    // The backtrace has to be complete first, because the naming step reads the whole file and
    // rewrites it in place.
    prefix.keep_backtraces(file);
    name_program_frames(file);
}

// ---------------------------------------------------------------- messages

std::vector<std::string> messages(const e2e::Session& game) {
    const std::string trace = game.stderrText();
    const std::string call = "Call user32.MessageBoxW(";
    std::vector<std::string> texts;
    // Each round resumes after the text just read, so the texts come out in the order of the
    // calls, repeated ones included.
    for (std::size_t at = trace.find(call); at != std::string::npos; at = trace.find(call, at)) {
        at = trace.find("L\"", at);  // the text, the first string argument
        if (at == std::string::npos) break;
        at += 2;
        texts.push_back(unescaped(trace, at));
    }
    return texts;
}

std::vector<std::uint32_t> window_icon(const e2e::Session& game, int size) {
    Display* x = game.screen().x();
    // The width tells the game window from a message box, which can share its class.
    const e2e::Display::Window window = game.screen().find(
        [](const e2e::Display::Window& w) { return w.className == "tiro-ao-balao.exe" && w.width == 800; });
    if (!window.id) return {};
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    std::vector<std::uint32_t> icon;
    const Atom property = XInternAtom(x, "_NET_WM_ICON", False);
    // The length is counted in 32-bit units, so up to 4 MiB is fetched. A missing property also
    // returns Success, but with format 0, which the check below rejects.
    if (XGetWindowProperty(x, window.id, property, 0, 1 << 20, False, AnyPropertyType, &type, &format,
                           &items, &left, &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items over as longs: width, height, then the pixels, for each icon.
        const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
        // Icons lie one after another, so each step skips two size values and the pixels: a 16 x
        // 16 icon takes 258 items. The bounds checks keep a truncated last icon from being read
        // past the end.
        for (unsigned long at = 0; at + 2 <= items && icon.empty();) {
            const unsigned long w = values[at], h = values[at + 1];
            if (w == static_cast<unsigned long>(size) && h == w && at + 2 + w * h <= items) {
                icon.assign(values + at + 2, values + at + 2 + w * h);
            }
            at += 2 + w * h;
        }
    }
    if (data) XFree(data);
    return icon;
}

bool message_open(const e2e::Session& game) { return find_box(game).id != 0; }

bool answer_message(const e2e::Session& game) {
    const e2e::Display::Window box = find_box(game);
    if (!box.id) return false;
    Display* x = game.screen().x();
    // The OK button sits centred, about 22 pixels above the box's bottom edge.
    XTestFakeMotionEvent(x, DefaultScreen(x), box.left + box.width / 2, box.top + box.height - 22, CurrentTime);
    // The button event acts wherever the pointer is, so the server must have handled the move
    // before the press.
    XSync(x, False);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XSync(x, False);
    // The button is held for a moment so that press and release do not arrive as one instant.
    usleep(100 * 1000);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
    // True means the click was sent, not that the box has closed; message_open() tells that.
    return true;
}

}  // namespace wine
