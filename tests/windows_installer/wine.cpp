/*
 * Runs Windows programs in a throw-away Wine prefix and reads back what they leave there. A Prefix
 * is copied from a template folder, built under a file lock when it is not there yet, and the
 * destructor ends the prefix's processes before it deletes the files. Child processes go through
 * spawn, which gives each its own process group. run waits for the child up to a limit, while
 * start returns at once and records the pid in started_ for end_programs to kill.
 */
#include "wine.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace wine {

namespace fs = std::filesystem;

namespace {

// Builds the argument and environment arrays before forking, so the child has no memory to
// allocate. A program that cannot be started is no exception here: the child exits with 126 when
// its set-up fails and 127 when the exec does. The program is looked up on this process's PATH,
// not on one given in `env`.
pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::string& cwd, const std::string& log) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // An inherited variable that `env` also names is left out, so that no name appears twice
        // with two values.
        if (!env.count(entry.substr(0, entry.find('=')))) entries.push_back(entry);
    }
    for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
    std::vector<char*> envp, args;
    // These pointers lead into the strings of `entries`, which must not change from here on.
    for (auto& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy(argv);
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Its own process group, so that a time limit ends its children too.
        setpgid(0, 0);
        // Appending lets several commands write to one log without overwriting each other.
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    // Set in the parent as well as in the child: whichever runs first, the group exists before
    // anyone signals it.
    setpgid(pid, pid);
    return pid;
}

// Polls every 20 ms instead of blocking, so that the limit can be kept. A child ended by a signal
// counts as finished, with code -1; one that overran is killed with its group and gives a default
// Outcome.
Outcome wait_for(pid_t pid, Millis limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGKILL);
            // SIGKILL does not reap the child; without this wait it would stay a zombie.
            waitpid(pid, &status, 0);
            return {};
        }
        std::this_thread::sleep_for(Millis(20));
    }
    return {true, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

std::string make_temp_folder(const std::string& pattern) {
    std::string name = pattern;
    // mkdtemp writes the chosen name over the X's in place, hence the copy of the pattern.
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make " + pattern);
    return name;
}

// Wine's settings for a test: no desktop menu entries made for the
// shortcuts, no Mono or Gecko asked for, no debug noise.
std::map<std::string, std::string> quiet(const std::string& prefix, const std::string& home) {
    return {{"WINEPREFIX", prefix},
            {"HOME", home},
            {"WINEDEBUG", "-all"},
            {"WINEDLLOVERRIDES", "winemenubuilder.exe=d;mscoree=;mshtml="},
            {"LANG", "C.UTF-8"}};
}

// `wineboot -i` takes seconds; done once per build tree, under a lock, and
// moved into place whole, so tests running side by side share one.
void ensure_template(const std::string& dir) {
    fs::create_directories(fs::path(dir).parent_path());
    const std::string lockFile = dir + ".lock";
    const int lock = open(lockFile.c_str(), O_RDWR | O_CREAT, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + lockFile);
    // system.reg marks a finished template. It is looked for only once the lock is held, so a
    // process that had to wait finds the template built by the one before it.
    if (!fs::exists(dir + "/system.reg")) {
        // Made beside `dir`, so that the rename below stays on one file system.
        const std::string work = make_temp_folder(dir + ".new.XXXXXX");
        const std::string home = work + "/home";
        fs::create_directories(home);
        const auto env = quiet(work + "/prefix", home);
        const Outcome boot =
            wait_for(spawn({"wineboot", "-i"}, env, "", work + "/wineboot.log"), Millis(120000));
        // The registry reaches its files when the server ends.
        const Outcome server =
            wait_for(spawn({"wineserver", "-w"}, env, "", work + "/wineboot.log"), Millis(60000));
        // On failure the work folder is kept for its log, and `dir` is left as it was, so the next
        // caller tries again.
        if (!boot.finished || boot.code != 0 || !server.finished ||
            !fs::exists(work + "/prefix/system.reg")) {
            throw std::runtime_error("wineboot -i failed; see " + work + "/wineboot.log");
        }
        // A rename cannot replace a folder with files in it, so an incomplete template has to go
        // first.
        fs::remove_all(dir);
        fs::rename(work + "/prefix", dir);
        fs::remove_all(work);
    }
    close(lock);
}

// Skips a leading ff fe byte order mark if there is one, and drops an odd byte at the end.
std::string utf16le_to_utf8(const std::string& bytes) {
    std::string out;
    std::size_t i = bytes.size() >= 2 && bytes[0] == '\xff' && bytes[1] == '\xfe' ? 2 : 0;
    for (; i + 1 < bytes.size(); i += 2) {
        unsigned c = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (c >= 0xd800 && c < 0xdc00 && i + 3 < bytes.size()) {
            const unsigned low =
                static_cast<unsigned char>(bytes[i + 2]) | static_cast<unsigned char>(bytes[i + 3]) << 8;
            // A surrogate pair makes one character: d83d de00 gives 0x10000 + 0xf400 + 0x200 =
            // 0x1f600. The extra step of 2 takes the loop past the second half.
            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            i += 2;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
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
    // Starts after the opening quote and stops before the closing one. A backslash is skipped and
    // the character after it copied as it is, so two backslashes give one; the size check keeps
    // the closing quote from being taken for an escaped character.
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 2 < quoted.size()) ++i;
        out += quoted[i];
    }
    return out;
}

}  // namespace

Outcome run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::string& cwd, const std::string& log, Millis limit) {
    return wait_for(spawn(argv, env, cwd, log), limit);
}

// Gives the names joined by ", ", or an empty string when every tool is on the PATH.
std::string missing_tools() {
    std::string missing;
    for (const char* tool : {"wine", "wineboot", "wineserver", "Xvfb", "7zz"}) {
        if (!on_path(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
    }
    return missing;
}

Prefix::Prefix(const std::string& templateDir) {
    ensure_template(templateDir);
    root_ = make_temp_folder((fs::temp_directory_path() / "tiro-wine-XXXXXX").string());
    prefix_ = root_ + "/prefix";
    home_ = root_ + "/home";
    fs::create_directories(home_);
    // prefix_ must not exist yet: cp would otherwise put the template inside it. With -a, symbolic
    // links are copied as links, which the loop below counts on.
    const Outcome copy = run({"cp", "-a", templateDir, prefix_}, {}, "", log(), Millis(60000));
    if (!copy.finished || copy.code != 0)
        throw std::runtime_error("cannot copy the template prefix " + templateDir);
    // Wine links the profile's Desktop, Documents and the like to the Unix
    // home, which for the template was a throw-away folder: they become
    // folders of the profile, as on Windows, where the shell starts no
    // shortcut without a Desktop.
    for (const auto& user : fs::directory_iterator(drive_c() + "/users")) {
        for (const auto& entry : fs::directory_iterator(user.path())) {
            // is_symlink looks at the link itself and exists at what it points to, so both hold
            // only for a dangling link. Links that still lead somewhere are kept.
            if (entry.is_symlink() && !fs::exists(entry.path())) {
                fs::remove(entry.path());
                fs::create_directory(entry.path());
            }
        }
    }
}

Prefix::~Prefix() {
    end_programs();
    std::error_code ignored;
    // With an error code given, a folder that cannot be removed does not throw out of the
    // destructor.
    fs::remove_all(root_, ignored);
}

void Prefix::end_programs() const {
    // Every Windows process of this prefix, then the wine commands started here.
    run({"wineserver", "-k"}, environment(), "", log(), Millis(20000));
    for (const pid_t pid : started_) {
        // start made each of these the leader of its own group, so the negative pid reaches its
        // children too.
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // Emptied so that a second call, such as the destructor's, does not signal old pids that the
    // system may have given to other processes.
    started_.clear();
    // Returns once the prefix's server has ended, or at the limit, so that it is not still writing
    // files while the folder is deleted.
    run({"wineserver", "-w"}, environment(), "", log(), Millis(20000));
}

std::map<std::string, std::string> Prefix::environment(const std::string& display) const {
    auto env = quiet(prefix_, home_);
    if (!display.empty()) env["DISPLAY"] = display;
    return env;
}

// Turns "C:\dir\a.exe" into drive_c() followed by "/dir/a.exe". Only the drive letter may be in
// either case; the rest keeps its spelling, which matters on a case-sensitive file system. Other
// drives and relative paths throw.
std::string Prefix::unix_path(const std::string& windowsPath) const {
    if (windowsPath.size() < 2 ||
        (windowsPath.compare(0, 2, "C:") != 0 && windowsPath.compare(0, 2, "c:") != 0)) {
        throw std::runtime_error("not a path on drive C: " + windowsPath);
    }
    std::string rest = windowsPath.substr(2);
    for (char& c : rest) {
        if (c == '\\') c = '/';
    }
    return drive_c() + rest;
}

// Wine names the profile folder after the Unix user; "root" stands in when the user id has no
// password entry.
std::string Prefix::app_data() const {
    const passwd* user = getpwuid(getuid());
    return drive_c() + "/users/" + (user ? user->pw_name : "root") + "/AppData/Roaming";
}

Outcome Prefix::wine(const std::vector<std::string>& args, Millis limit, const std::string& display,
                     const std::string& cwd) const {
    std::vector<std::string> argv{"wine"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, environment(display), cwd, log(), limit);
}

pid_t Prefix::start(const std::vector<std::string>& args, const std::string& display,
                    const std::string& cwd) const {
    std::vector<std::string> argv{"wine"};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = spawn(argv, environment(display), cwd, log());
    // started_ can be changed in a const method, so programs can be started through a const
    // Prefix.
    started_.push_back(pid);
    return pid;
}

// Has Wine export the key to a file and parses its text. A missing key and a failed export both
// give an empty map, so a caller cannot tell them apart. Strings come back unquoted; other types
// keep their written form, such as dword:00000001.
std::map<std::string, std::string> Prefix::registry(const std::string& key) const {
    const std::string file = root_ + "/export.reg";
    // An export left by an earlier call must not be read as this one's result.
    fs::remove(file);
    std::map<std::string, std::string> values;
    const Outcome exported = wine({"reg", "export", key, file, "/reg:64", "/y"});
    if (!exported.finished || exported.code != 0 || !fs::exists(file)) return values;
    std::ifstream in(file, std::ios::binary);
    const std::string text = utf16le_to_utf8(std::string(std::istreambuf_iterator<char>(in), {}));
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Values with a name begin with a quote. This passes over key headings in brackets, the
        // default value, written as @=, and the continuation lines of long binary values.
        if (line.size() < 2 || line[0] != '"') continue;
        const std::size_t equals = line.find("\"=");
        if (equals == std::string::npos) continue;
        // For "Name"="x" the match is at 5: the first 6 characters are the quoted name, and the
        // value starts at 7.
        const std::string name = unquote(line.substr(0, equals + 1));
        const std::string value = line.substr(equals + 2);
        values[name] = !value.empty() && value[0] == '"' ? unquote(value) : value;
    }
    return values;
}

std::string Prefix::tail_of_log() const {
    std::ifstream in(log(), std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // Cuts by bytes, so the text may begin in the middle of a line.
    return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

}  // namespace wine
