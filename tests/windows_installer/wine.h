// A private Wine installation for one test: a fresh prefix (copied from a
// template made once per build tree), its own HOME, and the programs a test
// runs in it. Everything it starts is ended when it is destroyed: its
// wineserver with every Windows process of the prefix (wineserver -k, which
// reaches this prefix only), then the folder is removed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace wine {

using Millis = std::chrono::milliseconds;

struct Outcome {
    bool finished = false;  // false: still running at the time limit, then killed
    int code = -1;          // exit code (-1 when ended by a signal)
};

// Runs `argv` with `env` added to the environment, in `cwd` (unless empty),
// with its output in `log`; kills it by its pid after `limit`.
Outcome run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::string& cwd, const std::string& log, Millis limit);

// What is missing to run Windows programs here ("" when nothing is).
std::string missing_tools();

class Prefix {
public:
    // `templateDir`: where the template prefix is kept between tests.
    explicit Prefix(const std::string& templateDir);
    ~Prefix();
    Prefix(const Prefix&) = delete;
    Prefix& operator=(const Prefix&) = delete;

    const std::string& root() const { return root_; }  // the test's own folder
    std::string drive_c() const { return prefix_ + "/drive_c"; }
    // The Unix path of a Windows path on drive C: ("C:\\Program Files\\x").
    std::string unix_path(const std::string& windowsPath) const;
    // The user's own roaming application data folder (%APPDATA%).
    std::string app_data() const;
    std::string log() const { return root_ + "/wine.log"; }  // every program's output

    // `wine ARGS...`, waited for; `display` (":N") when it needs one.
    Outcome wine(const std::vector<std::string>& args, Millis limit = Millis(60000),
                 const std::string& display = "", const std::string& cwd = "") const;
    // `wine ARGS...` left running (ended with the prefix); its pid.
    pid_t start(const std::vector<std::string>& args, const std::string& display,
                const std::string& cwd) const;

    // Ends every Windows process of the prefix and waits for its server to go.
    void end_programs() const;

    // The values of a key of the 64-bit registry, as `reg export` gives them:
    // strings unescaped, DWORDs as "dword:0000002a". Empty when the key is absent.
    std::map<std::string, std::string> registry(const std::string& key) const;

    std::string tail_of_log() const;  // the last lines, for failure messages

private:
    std::map<std::string, std::string> environment(const std::string& display = "") const;

    std::string root_;
    std::string prefix_;
    std::string home_;
    mutable std::vector<pid_t> started_;
};

}  // namespace wine
