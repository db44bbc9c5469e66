// A private installation of the built game, made the way a user makes one:
// `cmake --install` from the build tree, into a temporary folder whose path
// holds spaces. Removed with everything in it when destroyed.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace install {

// A temporary folder whose path holds a space, removed with everything in it.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class Installation {
public:
    enum Mode {
        IN_PLACE,  // --prefix is the temporary folder itself: the installed game can run
        STAGED,    // DESTDIR is the temporary folder and the prefix /usr, as a package is built
    };
    explicit Installation(Mode mode);
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    const std::string& scratch() const { return scratch_.path(); }  // free for a test's own files too
    const std::string& prefix() const { return prefix_; }           // the prefix the files name
    const std::string& root() const { return root_; }               // where the prefix's files really are
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    std::string launcher() const { return path("games/tiro-ao-balao"); }
    std::string data() const { return path("share/games/tiro-ao-balao"); }

private:
    Scratch scratch_;
    std::string prefix_, root_;
};

// Runs a shell command line; its exit code. Output goes to the test's log.
int run(const std::string& commandLine);
// A command line's exit code and everything it wrote, standard output and
// error together (kept meanwhile in a file in `folder`).
struct Outcome {
    int code = -1;
    std::string output;
};
Outcome capture(const std::string& folder, const std::string& commandLine);
// The lines of a checker's report that are errors or warnings ("E: ...",
// "W: ..."), as lintian and appstreamcli write them.
std::string errorsAndWarnings(const std::string& report);
// Quotes one word for the shell.
std::string shellQuoted(const std::string& word);

std::string readFile(const std::string& file);  // "" when it cannot be read
void writeFile(const std::string& file, const std::string& bytes);

// The built game's read-only data, relative to its folder (images/..., sounds/...,
// docs/Register_File.dat): what the installation shares between players.
std::vector<std::string> sharedDataFiles();
// Where the build keeps one of those: the pictures and sounds in the game
// folder, the table as the generator made it (a game played from the game
// folder rewrites the one there).
std::string builtDataFile(const std::string& shared);
// Every file and link an installation holds, relative to its prefix.
std::set<std::string> expectedFiles();

}  // namespace install
