// The Windows program under Wine for the end-to-end harness: the zip as a
// player unpacks it, a Wine prefix of the test's own (a copy of the template
// that the WinePrefixTemplate fixture makes), the program started from
// another folder, and what only Wine shows: the message boxes, whose texts
// come from Wine's relay trace of MessageBoxW and whose OK button is clicked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"

namespace wine {

// The game folder of the zip, as a player unpacks it, in a harness GameDir
// (removed with it): the GameDir's root itself, or with `parent` given,
// PARENT/TiroAoBalao-<version>/ inside it. `parent` may hold any character.
class Unpacked {
public:
    explicit Unpacked(const std::string& parent = "");
    e2e::GameDir& dir() { return *dir_; }
    // A file of the game folder, '/' between names ("images/mira.bmp").
    std::string file(const std::string& relative) const;
    std::string program() const { return file("tiro-ao-balao.exe"); }
    // The same, relative to the GameDir's root, for its remove() and write().
    std::string relative(const std::string& relative) const;

private:
    std::string inside_;  // the game folder relative to the root: "" or PARENT/TiroAoBalao-<version>/
    std::unique_ptr<e2e::GameDir> dir_;
};

// A Wine prefix of its own: its wineserver is ended and the copy removed
// when destroyed. Destroy it after every Session that runs in it.
class Prefix {
public:
    Prefix();
    ~Prefix();
    Prefix(const Prefix&) = delete;
    Prefix& operator=(const Prefix&) = delete;

    // Before the first start: Windows names C:\users\PROFILE\AppData\Roaming
    // as this user's roaming application data (PROFILE may hold any character).
    void move_roaming_folder(const std::string& profile);
    // The Unix path of the high-score table the game keeps for this user:
    // TiroAoBalao\docs\Register_File.dat in their roaming application data.
    std::string table() const;
    void write_table(const std::string& bytes) const;
    const std::string& path() const { return path_; }  // for WINEPREFIX
    // Writes a backtrace of every thread of the programs running in this
    // prefix into `file` (winedbg), for a test that found the program stuck.
    void keep_backtraces(const std::string& file) const;

    // The harness options that start `program` with wine in this prefix,
    // from the working folder `elsewhere`.
    e2e::Options options(const std::string& program, const std::string& elsewhere) const;

private:
    std::string path_;
    std::string roaming_;  // Unix path
};

// The texts of the message boxes the program has opened so far, unescaped
// from the relay trace in its standard error.
std::vector<std::string> messages(const e2e::Session& game);
// Whether a message box of the program is on the screen.
bool message_open(const e2e::Session& game);
// Clicks the OK button of the open message box; false when none is open.
bool answer_message(const e2e::Session& game);
// The icon Wine gives the game's X window (_NET_WM_ICON) at size x size, as
// 0xAARRGGBB values row by row; empty when it has none of that size.
std::vector<std::uint32_t> window_icon(const e2e::Session& game, int size);

// Runs a command and waits for it; its exit code (-1 when it could not run).
// With `output` given, its standard output and error go to that file.
int run(const std::vector<std::string>& argv, const std::string& cwd = "", const std::string& output = "");

}  // namespace wine
