// How the tests run Windows programs: under Debian's Wine, 64-bit, each test
// in a Wine prefix of its own, a copy of one template that the test
// WinePrefixTemplate makes once per build tree (make_template), with one
// environment for every Windows program a test runs.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace wine {

using e2e::Millis;

// What is missing to run Windows programs here ("" when nothing is).
std::string missing_tools();

// Makes the template prefix in `folder` unless it is there already for this
// Wine: `wineboot -i` takes several seconds, a copy of hard links a fraction
// of one. Its relay trace is kept to the message boxes, so that a test reads
// their texts from a program's standard error. False when it cannot.
bool make_template(const std::string& folder, const std::string& log);

// What Wine writes to a program's standard error.
enum class Trace {
    NOTHING,
    MESSAGE_BOXES,  // the relay trace of MessageBoxW and MessageBoxA
};

class Prefix {
public:
    // A copy of the template; throws std::runtime_error when it cannot be made.
    Prefix();
    // Ends every Windows process of the prefix, waits for its wineserver to
    // go, then removes the copy.
    ~Prefix();
    Prefix(const Prefix&) = delete;
    Prefix& operator=(const Prefix&) = delete;

    const std::string& root() const { return root_; }  // the test's own folder: the prefix, HOME, the log
    const std::string& path() const { return path_; }  // for WINEPREFIX
    std::string drive_c() const { return path_ + "/drive_c"; }
    // The Unix path of a Windows path on drive C: ("C:\\Program Files\\x").
    std::string unix_path(const std::string& windowsPath) const;
    // The user's own roaming application data folder (%APPDATA%).
    const std::string& roaming() const { return roaming_; }
    // Before the first start: Windows names C:\users\PROFILE\AppData\Roaming
    // as this user's roaming application data (PROFILE may hold any character).
    void move_roaming_folder(const std::string& profile);

    // Wine's environment for a program of this prefix: no debug noise but
    // `trace`, no desktop menu entries made for shortcuts, no Mono or Gecko
    // asked for, UTF-8. Without DISPLAY: the caller gives it.
    std::vector<std::pair<std::string, std::string>> environment(Trace trace = Trace::NOTHING) const;
    // `wine ARGS...` in this prefix, with `display` (":N", or none) and in
    // `cwd` (unless empty), its output added to log(); waited for until `limit`.
    e2e::ExitStatus run(const std::vector<std::string>& args, Millis limit = Millis(60000),
                        const std::string& display = "", const std::string& cwd = "") const;
    // The same, left running; ended with the prefix, or end_programs().
    pid_t start(const std::vector<std::string>& args, const std::string& display,
                const std::string& cwd) const;
    // Ends every Windows process of the prefix and waits for its server to go.
    void end_programs() const;

    // The values of a key of the 64-bit registry, as `reg export` gives them:
    // strings unescaped, DWORDs as "dword:0000002a". Empty when the key is absent.
    std::map<std::string, std::string> registry(const std::string& key) const;
    // Writes a backtrace of every thread of the programs running in this
    // prefix into `file` (winedbg), for a test that found one stuck.
    void keep_backtraces(const std::string& file) const;

    std::string log() const { return root_ + "/wine.log"; }  // the output of every program run()
    std::string tail_of_log() const;                         // its last lines, for failure messages

private:
    e2e::Command wine_command(const std::vector<std::string>& args, const std::string& display,
                              const std::string& cwd) const;

    std::string root_;
    std::string path_;
    std::string home_;
    std::string roaming_;  // Unix path
    mutable std::vector<pid_t> started_;
};

}  // namespace wine
