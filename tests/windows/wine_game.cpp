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
    std::string pattern = parent + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) fail("cannot make a folder from " + pattern);
    return pattern;
}

std::string tmp() {
    const char* base = getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

void write_file(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) fail("cannot write " + file);
}

// A registry string as Wine stores it: backslashes doubled, other characters
// than ASCII as \x and four hex digits of their UTF-16 unit (the Basic
// Multilingual Plane is all a profile name here needs).
std::string registry_string(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '\\') {
            out += "\\\\";
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            const int length = c >= 0xE0 ? 3 : 2;
            unsigned unit = c & (length == 3 ? 0x0F : 0x1F);
            for (int k = 1; k < length; ++k) unit = unit << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%04x", unit);
            out += escaped;
            i += static_cast<std::size_t>(length);
        }
    }
    return out;
}

// The trace's escapes (\n, \t, \", \\ and \xHHHH) taken off again, from just
// after the opening quote; `at` ends after the closing one.
std::string unescaped(const std::string& text, std::size_t& at) {
    std::string out;
    while (at < text.size() && text[at] != '"') {
        char c = text[at++];
        if (c == '\\' && at < text.size()) {
            c = text[at++];
            if (c == 'n') c = '\n';
            else if (c == 't') c = '\t';
            else if (c == 'r') c = '\r';
            else if (c == 'x') {
                const unsigned unit = static_cast<unsigned>(std::stoul(text.substr(at, 4), nullptr, 16));
                at += 4;
                if (unit < 0x80) {
                    c = static_cast<char>(unit);
                } else {  // two or three bytes of UTF-8
                    if (unit >= 0x800) out += static_cast<char>(0xE0 | unit >> 12);
                    else out += static_cast<char>(0xC0 | unit >> 6);
                    if (unit >= 0x800) out += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
                    c = static_cast<char>(0x80 | (unit & 0x3F));
                }
            }
        }
        out += c;
    }
    ++at;
    return out;
}

// A connection of our own to the session's X server, closed with the object.
class Connection {
public:
    explicit Connection(const e2e::Session& game) : x_(XOpenDisplay(game.display().c_str())) {}
    ~Connection() {
        if (x_) XCloseDisplay(x_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* get() const { return x_; }

private:
    Display* x_;
};

struct TopWindow {
    Window id = 0;
    std::string name;       // WM_NAME, the title
    std::string className;  // the WM_CLASS name
    int left = 0, top = 0, width = 0, height = 0;  // on the screen
};

// The first mapped top-level window that `wanted` takes; false when none.
bool find_window(Display* x, const std::function<bool(const TopWindow&)>& wanted, TopWindow& found) {
    Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool seen = false;
    if (!XQueryTree(x, root, &root, &parent, &children, &count)) return false;
    for (unsigned int i = 0; i < count && !seen; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(x, children[i], &a) || a.map_state != IsViewable) continue;
        TopWindow w;
        w.id = children[i];
        w.width = a.width;
        w.height = a.height;
        char* name = nullptr;
        if (XFetchName(x, w.id, &name) && name) {
            w.name = name;
            XFree(name);
        }
        XClassHint hint{};
        if (XGetClassHint(x, w.id, &hint)) {
            if (hint.res_name) w.className = hint.res_name;
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
        }
        Window child = 0;
        XTranslateCoordinates(x, w.id, root, 0, 0, &w.left, &w.top, &child);
        if ((seen = wanted(w))) found = w;
    }
    if (children) XFree(children);
    return seen;
}

// The message box: titled like the game, and not its 800 x 600 window.
bool find_box(Display* x, TopWindow& box) {
    return find_window(
        x, [](const TopWindow& w) { return w.name == "tiro-ao-balao" && !(w.width == 800 && w.height == 600); },
        box);
}

// The stripped program's frames in a winedbg backtrace ("in tiro-ao-balao
// (+0x7aed4)") named from the symbols the Windows build keeps beside it:
// " = _win_input_register_event+0x44" is added to each such line.
void name_program_frames(const std::string& file) {
    const std::string listing = file + ".symbols", header = file + ".header";
    if (run({MINGW_NM, "-n", "-C", WINDOWS_SYMBOLS}, "", listing) != 0 ||
        run({MINGW_OBJDUMP, "-p", WINDOWS_SYMBOLS}, "", header) != 0) {
        return;
    }
    std::istringstream headerLines(file_bytes(header));
    unsigned long long base = 0;
    for (std::string line; std::getline(headerLines, line);) {
        if (line.rfind("ImageBase", 0) == 0) base = std::stoull(line.substr(line.find_last_of(" \t") + 1), nullptr, 16);
    }
    std::map<unsigned long long, std::string> functions;
    std::istringstream symbols(file_bytes(listing));
    for (std::string line; std::getline(symbols, line);) {
        std::istringstream fields(line);
        std::string address, kind, name;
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
            const unsigned long long address = base + std::stoull(line.substr(at + frame.size()), nullptr, 16);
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
    const int unpacked = run({CMAKE_COMMAND, "-E", "tar", "xf", WINDOWS_ZIP}, download + "/" + parent);
    if (unpacked != 0) {
        fs::remove_all(download);
        fail("cannot unpack " WINDOWS_ZIP);
    }
    dir_ = std::make_unique<e2e::GameDir>(parent.empty() ? download + "/" ZIP_FOLDER : download);
    fs::remove_all(download);
}

std::string Unpacked::relative(const std::string& relative) const { return inside_ + relative; }

std::string Unpacked::file(const std::string& relative) const { return dir_->path(inside_ + relative); }

// ---------------------------------------------------------------- Prefix

Prefix::Prefix() {
    // Beside the template, so that its files can be linked rather than copied;
    // the registry, which Wine rewrites, is copied.
    path_ = temporary_folder(fs::path(WINE_PREFIX_TEMPLATE).parent_path().string() + "/prefixes", "prefix");
    const std::string from = std::string(WINE_PREFIX_TEMPLATE) + "/.";
    if (run({"cp", "-al", from, path_}) != 0 && run({"cp", "-a", from, path_}) != 0) {
        fail("cannot copy the prefix " WINE_PREFIX_TEMPLATE);
    }
    for (const char* file : {"system.reg", "user.reg", "userdef.reg", ".update-timestamp"}) {
        if (run({"cp", "--remove-destination", std::string(WINE_PREFIX_TEMPLATE) + "/" + file, path_}) != 0) {
            fail(std::string("cannot copy the prefix's ") + file);
        }
    }
    // The one profile wineboot made, named after the user.
    for (const auto& entry : fs::directory_iterator(path_ + "/drive_c/users")) {
        if (entry.path().filename() != "Public") roaming_ = entry.path().string() + "/AppData/Roaming";
    }
    if (roaming_.empty()) fail("no user profile in " + path_);
}

Prefix::~Prefix() {
    // Wine names a wineserver's socket after the prefix folder's inode: the
    // folder is removed only once its server has ended, so that a prefix made
    // later in the freed inode never meets a server that is still ending.
    run({"env", "WINEPREFIX=" + path_, WINESERVER, "-k"});
    run({"env", "WINEPREFIX=" + path_, WINESERVER, "-w"});
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void Prefix::keep_backtraces(const std::string& file) const {
    run({"env", "WINEPREFIX=" + path_, "WINEDEBUG=-all", "timeout", "60", WINEDBG, "--command", "bt all"}, "", file);
    name_program_frames(file);
}

void Prefix::move_roaming_folder(const std::string& profile) {
    const std::string registry = path_ + "/user.reg";
    std::string text = file_bytes(registry);
    const std::string standard = R"("AppData"=str(2):"%USERPROFILE%\\AppData\\Roaming")";
    const std::size_t at = text.find(standard);
    if (at == std::string::npos) fail("no AppData folder in " + registry);
    text.replace(at, standard.size(),
                 R"("AppData"=str(2):")" + registry_string("C:\\users\\" + profile + "\\AppData\\Roaming") + "\"");
    write_file(registry, text);
    roaming_ = path_ + "/drive_c/users/" + profile + "/AppData/Roaming";
}

std::string Prefix::table() const { return roaming_ + "/TiroAoBalao/docs/Register_File.dat"; }

void Prefix::write_table(const std::string& bytes) const {
    fs::create_directories(fs::path(table()).parent_path());
    write_file(table(), bytes);
}

e2e::Options Prefix::options(const std::string& program, const std::string& elsewhere) const {
    e2e::Options options;
    // Wine itself is not to be watched by the harness's shim.
    options.command = {"env", "-u", "LD_PRELOAD", "-C", elsewhere, WINE, program};
    options.env = {{"WINEPREFIX", path_},
                   {"WINEDEBUG", "-all,+relay"},  // the relay trace holds the message boxes alone
                   {"WINEDLLOVERRIDES", "mscoree,mshtml="},
                   {"LANG", "C.UTF-8"},
                   {"LC_ALL", "C.UTF-8"}};
    options.windowClass = "tiro-ao-balao.exe";
    return options;
}

// ---------------------------------------------------------------- messages

std::vector<std::string> messages(const e2e::Session& game) {
    const std::string trace = game.stderrText();
    const std::string call = "Call user32.MessageBoxW(";
    std::vector<std::string> texts;
    for (std::size_t at = trace.find(call); at != std::string::npos; at = trace.find(call, at)) {
        at = trace.find("L\"", at);  // the text, the first string argument
        if (at == std::string::npos) break;
        at += 2;
        texts.push_back(unescaped(trace, at));
    }
    return texts;
}

std::vector<std::uint32_t> window_icon(const e2e::Session& game, int size) {
    const Connection x(game);
    TopWindow window;
    const bool shown = x.get() && find_window(
                                      x.get(),
                                      [](const TopWindow& w) {
                                          return w.className == "tiro-ao-balao.exe" && w.width == 800;
                                      },
                                      window);
    if (!shown) return {};
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    std::vector<std::uint32_t> icon;
    const Atom property = XInternAtom(x.get(), "_NET_WM_ICON", False);
    if (XGetWindowProperty(x.get(), window.id, property, 0, 1 << 20, False, AnyPropertyType, &type, &format,
                           &items, &left, &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items over as longs: width, height, then the pixels, for each icon.
        const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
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

bool message_open(const e2e::Session& game) {
    const Connection x(game);
    TopWindow box;
    return x.get() && find_box(x.get(), box);
}

bool answer_message(const e2e::Session& game) {
    const Connection x(game);
    TopWindow box;
    if (!x.get() || !find_box(x.get(), box)) return false;
    // The OK button sits centred, about 22 pixels above the box's bottom edge.
    XTestFakeMotionEvent(x.get(), DefaultScreen(x.get()), box.left + box.width / 2, box.top + box.height - 22,
                         CurrentTime);
    XSync(x.get(), False);
    XTestFakeButtonEvent(x.get(), 1, True, CurrentTime);
    XSync(x.get(), False);
    usleep(100 * 1000);
    XTestFakeButtonEvent(x.get(), 1, False, CurrentTime);
    XSync(x.get(), False);
    return true;
}

int run(const std::vector<std::string>& argv, const std::string& cwd, const std::string& output) {
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        if (!output.empty()) {
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0) _exit(126);
            dup2(out, 1);
            dup2(out, 2);
        }
        execvp(pointers[0], pointers.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace wine
