/*
 * Keeps a Wine prefix per test by calling outside programs (wine, wineserver, cp) through e2e.
 * make_template builds the shared template and stamps it with Wine's version; the Prefix
 * constructor links and copies it into a folder of its own. From then on each wine command gets
 * its environment from settings(), with that prefix's HOME added, and appends to one log. start()
 * records pids in started_, and end_programs(), which the destructor also calls, kills and reaps
 * them before the folder goes.
 */
#include "prefix.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace wine {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("wine: " + what); }

// A file that cannot be opened reads as an empty string, just like an empty file; callers that
// must tell the two apart check for it themselves.
std::string read_file(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) fail("cannot write " + file);
}

// mkdtemp replaces the six X's inside `pattern` itself, so after the call the string holds the
// name of the new folder.
std::string temporary_folder(const std::string& parent, const char* prefix) {
    fs::create_directories(parent);
    std::string pattern = parent + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) fail("cannot make a folder from " + pattern);
    return pattern;
}

bool ran(const e2e::ExitStatus& status) { return status.finished && status.code == 0; }

// The one set of Wine's settings, for the template and every prefix.
std::vector<std::pair<std::string, std::string>> settings(const std::string& prefix, Trace trace) {
    // Wine applies the WINEDEBUG list from left to right: "-all" silences every channel, then
    // "+relay" turns one back on. The RelayInclude value that make_template puts into the
    // template's registry narrows that trace to the two MessageBox functions.
    return {{"WINEPREFIX", prefix},
            {"WINEDEBUG", trace == Trace::MESSAGE_BOXES ? "-all,+relay" : "-all"},
            {"WINEDLLOVERRIDES", "winemenubuilder.exe=d;mscoree,mshtml="},
            {"LANG", "C.UTF-8"},
            {"LC_ALL", "C.UTF-8"}};
}

// Takes the list by value, so the caller's own stays as it was. The pair is appended; an earlier
// one of the same name is not replaced.
std::vector<std::pair<std::string, std::string>> with(std::vector<std::pair<std::string, std::string>> env,
                                                      const std::string& name, const std::string& value) {
    env.emplace_back(name, value);
    return env;
}

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Skips a leading FF FE byte order mark, then reads two bytes at a time, low byte first. A single
// byte left over at the end is dropped.
std::string utf16le_to_utf8(const std::string& bytes) {
    std::string out;
    std::size_t i = bytes.size() >= 2 && bytes[0] == '\xff' && bytes[1] == '\xfe' ? 2 : 0;
    for (; i + 1 < bytes.size(); i += 2) {
        unsigned c = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        // A high surrogate uses up the next unit too: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. The extra step of 2 here adds to the loop's own.
        if (c >= 0xd800 && c < 0xdc00 && i + 3 < bytes.size()) {
            const unsigned low =
                static_cast<unsigned char>(bytes[i + 2]) | static_cast<unsigned char>(bytes[i + 3]) << 8;
            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            i += 2;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // For example 0xE9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29. The longer forms below
            // spread the bits in the same way, six to each following byte.
            out += static_cast<char>(0xc0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xe0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3f));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// "text with \"escapes\"" as reg export writes a string value.
std::string unquote(const std::string& quoted) {
    std::string out;
    // Starting at 1 and stopping before the last character leaves out the enclosing quotes.
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 2 < quoted.size()) ++i;
        out += quoted[i];
    }
    return out;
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
            for (int k = 1; k < length; ++k)
                unit = unit << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            // Three bytes carry at most 16 bits, so four hex digits are enough: six characters and
            // the terminator fit in 8.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%04x", unit);
            out += escaped;
            i += static_cast<std::size_t>(length);
        }
    }
    return out;
}

}  // namespace

std::string missing_tools() {
    std::string missing;
    for (const char* tool : {"wine", "wineboot", "wineserver", "Xvfb"}) {
        if (!on_path(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
    }
    return missing;
}

bool make_template(const std::string& folder, const std::string& log) {
    const std::string template_ = fs::absolute(folder).string();  // Wine takes only an absolute path
    // Beside the folder rather than in it, so it can be written before the folder exists.
    const std::string versionFile = template_ + ".version";
    if (!ran(e2e::run({{WINE, "--version"}, {}, "", versionFile}))) return false;
    const std::string version = read_file(versionFile);
    // The stamp is written last, after every step has succeeded. A build that stopped halfway
    // therefore has none, and another Wine version has a different one; both lead to a rebuild
    // from an empty folder.
    if (read_file(template_ + "/.made-by") == version) return true;
    std::error_code ignored;
    fs::remove_all(template_, ignored);
    const auto env = with(settings(template_, Trace::NOTHING), "DISPLAY", "");
    const auto wine = [&](std::vector<std::string> argv, Millis limit) {
        return ran(e2e::run({std::move(argv), env, "", log, true}, limit));
    };
    // Each step needs the one before it, and && stops at the first that fails: the prefix must
    // exist before reg can add to it, and the server may end only after that.
    const bool made = wine({"wineboot", "-i"}, Millis(120000)) &&
                      wine({WINE, "reg", "add", "HKCU\\Software\\Wine\\Debug", "/v", "RelayInclude", "/t",
                            "REG_SZ", "/d", "user32.MessageBoxW;user32.MessageBoxA", "/f"},
                           Millis(60000)) &&
                      // Its registry is on disk once the server has ended.
                      wine({WINESERVER, "-w"}, Millis(60000)) && fs::exists(template_ + "/system.reg");
    if (made) write_file(template_ + "/.made-by", version);
    return made;
}

Prefix::Prefix() {
    // Beside the template, so that its files can be linked rather than copied;
    // the registry, which Wine rewrites, is copied.
    root_ = temporary_folder(fs::path(WINE_PREFIX_TEMPLATE).parent_path().string() + "/prefixes", "prefix");
    path_ = root_ + "/prefix";
    home_ = root_ + "/home";
    fs::create_directories(path_);
    fs::create_directories(home_);
    // The trailing "/." makes cp put the template's contents into the existing folder, not a
    // subfolder named after the template.
    const std::string from = std::string(WINE_PREFIX_TEMPLATE) + "/.";
    // Hard links work only within one file system; where they fail, a full copy takes their place.
    if (!ran(e2e::run({{"cp", "-al", from, path_}})) && !ran(e2e::run({{"cp", "-a", from, path_}}))) {
        fail("cannot copy the prefix " WINE_PREFIX_TEMPLATE);
    }
    // After cp -al these names still share their data with the template. --remove-destination
    // unlinks each one first, so the copy is a separate file and what Wine writes there stays out
    // of the template and the other prefixes.
    for (const char* file : {"system.reg", "user.reg", "userdef.reg", ".update-timestamp"}) {
        if (!ran(e2e::run(
                {{"cp", "--remove-destination", std::string(WINE_PREFIX_TEMPLATE) + "/" + file, path_}}))) {
            fail(std::string("cannot copy the prefix's ") + file);
        }
    }
    // The one profile wineboot made, named after the user.
    for (const auto& entry : fs::directory_iterator(path_ + "/drive_c/users")) {
        if (entry.path().filename() != "Public") roaming_ = entry.path().string() + "/AppData/Roaming";
    }
    if (roaming_.empty()) fail("no user profile in " + path_);
    // Wine links the profile's Desktop, Documents and the like to the Unix
    // home, which for the template was a throw-away folder: they become
    // folders of the profile, as on Windows, where the shell starts no
    // shortcut without a Desktop.
    for (const auto& user : fs::directory_iterator(path_ + "/drive_c/users")) {
        for (const auto& entry : fs::directory_iterator(user.path())) {
            // exists() follows the link and is_symlink() does not, so together they pick out links
            // whose target is gone. If the iteration meets the replacement again, it is a plain
            // folder and is passed over.
            if (entry.is_symlink() && !fs::exists(entry.path())) {
                fs::remove(entry.path());
                fs::create_directory(entry.path());
            }
        }
    }
}

Prefix::~Prefix() {
    // Wine names a wineserver's socket after the prefix folder's inode: the
    // folder is removed only once its server has ended, so that a prefix made
    // later in the freed inode never meets a server that is still ending.
    end_programs();
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::vector<std::pair<std::string, std::string>> Prefix::environment(Trace trace) const {
    return with(settings(path_, trace), "HOME", home_);
}

// Shared by run() and start(), so a program sees the same environment whether it is waited for or
// left running.
e2e::Command Prefix::wine_command(const std::vector<std::string>& args, const std::string& display,
                                  const std::string& cwd) const {
    std::vector<std::string> argv{WINE};
    argv.insert(argv.end(), args.begin(), args.end());
    return {argv, with(environment(), "DISPLAY", display), cwd, log(), true};
}

e2e::ExitStatus Prefix::run(const std::vector<std::string>& args, Millis limit, const std::string& display,
                            const std::string& cwd) const {
    return e2e::run(wine_command(args, display, cwd), limit);
}

pid_t Prefix::start(const std::vector<std::string>& args, const std::string& display,
                    const std::string& cwd) const {
    const pid_t pid = e2e::start(wine_command(args, display, cwd));
    // The pid stays listed even if the program ends by itself; end_programs() is what reaps it.
    // The list is mutable because start() is const.
    started_.push_back(pid);
    return pid;
}

void Prefix::end_programs() const {
    // Every Windows process of this prefix, then the wine commands started here.
    e2e::run({{WINESERVER, "-k"}, environment(), "", log(), true}, Millis(20000));
    for (const pid_t pid : started_) {
        // The negative pid signals the whole process group, which takes in children of the wine
        // command as well. waitpid then collects the killed process, so no zombie remains.
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // Once reaped, a pid may be given to some other process. Emptying the list keeps a second
    // call, such as the destructor's after a test's own, from signalling it.
    started_.clear();
    e2e::run({{WINESERVER, "-w"}, environment(), "", log(), true}, Millis(20000));
}

// "C:\Program Files\x" becomes drive_c() + "/Program Files/x", and "C:" alone gives drive_c().
// Case is left as given, so on a case-sensitive file system it must match the names on disk.
std::string Prefix::unix_path(const std::string& windowsPath) const {
    if (windowsPath.size() < 2 ||
        (windowsPath.compare(0, 2, "C:") != 0 && windowsPath.compare(0, 2, "c:") != 0)) {
        fail("not a path on drive C: " + windowsPath);
    }
    std::string rest = windowsPath.substr(2);
    for (char& c : rest) {
        if (c == '\\') c = '/';
    }
    return drive_c() + rest;
}

// Edits user.reg as text, which works only while no wineserver runs for the prefix: a server loads
// the registry when it starts and later writes its own copy back over the file.
void Prefix::move_roaming_folder(const std::string& profile) {
    const std::string registry = path_ + "/user.reg";
    std::string text = read_file(registry);
    // A raw string, so the doubled backslashes are the ones in the file. The match is exact; any
    // other spelling of the entry ends in the failure below.
    const std::string standard = R"("AppData"=str(2):"%USERPROFILE%\\AppData\\Roaming")";
    const std::size_t at = text.find(standard);
    if (at == std::string::npos) fail("no AppData folder in " + registry);
    text.replace(
        at, standard.size(),
        R"("AppData"=str(2):")" + registry_string("C:\\users\\" + profile + "\\AppData\\Roaming") + "\"");
    write_file(registry, text);
    roaming_ = path_ + "/drive_c/users/" + profile + "/AppData/Roaming";
}

std::map<std::string, std::string> Prefix::registry(const std::string& key) const {
    const std::string file = root_ + "/export.reg";
    // Without this, a file left by an earlier call could pass for the result of an export that
    // failed.
    fs::remove(file);
    std::map<std::string, std::string> values;
    if (!ran(run({"reg", "export", key, file, "/reg:64", "/y"})) || !fs::exists(file)) return values;
    std::istringstream lines(utf16le_to_utf8(read_file(file)));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Named values start with a quote; this passes over the header, the [key] lines, blank
        // lines and the unnamed default value, written as @=.
        if (line.size() < 2 || line[0] != '"') continue;
        // Finds the name's closing quote. In "Size"=dword:0000002a it is at 5: the first six
        // characters go to unquote, which needs both quotes, and the value starts at 7.
        const std::size_t equals = line.find("\"=");
        if (equals == std::string::npos) continue;
        const std::string name = unquote(line.substr(0, equals + 1));
        const std::string value = line.substr(equals + 2);
        values[name] = !value.empty() && value[0] == '"' ? unquote(value) : value;
    }
    return values;
}

void Prefix::keep_backtraces(const std::string& file) const {
    // timeout ends a hanging winedbg after 60 seconds, before the outer limit of 70 has to.
    e2e::run({{"timeout", "60", WINEDBG, "--command", "bt all"}, environment(), "", file}, Millis(70000));
}

std::string Prefix::tail_of_log() const {
    const std::string text = read_file(log());
    // Counted in bytes, so the first line may be cut; a shorter log is returned whole.
    return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

}  // namespace wine
