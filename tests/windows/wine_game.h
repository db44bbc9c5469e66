// The Windows program under Wine for the end-to-end harness: the zip as a
// player unpacks it, the program started from another folder in a Wine
// prefix of the test's own (tests/wine/prefix.h), and what only Wine shows:
// the message boxes, whose texts come from Wine's relay trace of MessageBoxW
// and whose OK button is clicked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "prefix.h"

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

// The harness options that start `program` with wine in `prefix`, from the
// working folder `elsewhere`, its message boxes traced. Destroy the prefix
// after every Session that runs in it.
e2e::Options options(const Prefix& prefix, const std::string& program, const std::string& elsewhere);
// The high-score table the game keeps for the prefix's user:
// TiroAoBalao\docs\Register_File.dat in their roaming application data.
std::string table(const Prefix& prefix);
void write_table(const Prefix& prefix, const std::string& bytes);
// Writes a backtrace of every thread of the programs running in `prefix`
// into `file`, the game's frames named from the symbols the Windows build
// keeps beside the stripped program.
void keep_backtraces(const Prefix& prefix, const std::string& file);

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

}  // namespace wine
