/*
 * Installs the built game with cmake into a private temporary folder and gives tests the means to
 * inspect it. An Installation first has its Scratch make the folder, then derives prefix and root
 * from the mode and runs the install command; failure at either step throws. capture() goes
 * through run() as well and reads the result back with readFile(). expectedFiles() builds on
 * sharedDataFiles(), which lists the game folder at the time of the call.
 */
#include "installation.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace install {

// Inside single quotes only the quote itself is special: it's becomes 'it'\''s'. An empty word
// becomes '', still a word.
std::string shellQuoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int run(const std::string& commandLine) {
    const int status = std::system(commandLine.c_str());
    // -1 marks a command that didn't exit normally, apart from the real codes 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Outcome capture(const std::string& folder, const std::string& commandLine) {
    const std::string file = folder + "/captured output";
    Outcome outcome;
    // The parentheses make the redirection cover a whole pipeline. Each call overwrites the same
    // file.
    outcome.code = run("(" + commandLine + ") > " + shellQuoted(file) + " 2>&1");
    outcome.output = readFile(file);
    return outcome;
}

std::string errorsAndWarnings(const std::string& report) {
    std::istringstream lines(report);
    std::string found;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("E:", 0) == 0 || line.rfind("W:", 0) == 0) found += line + "\n";
    }
    return found;
}

std::string readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    // Flushing here reports a failed write; the destructor would swallow it.
    if (!out.flush()) throw std::runtime_error("cannot write " + file);
}

std::vector<std::string> sharedDataFiles() {
    std::vector<std::string> files = {"docs/Register_File.dat"};
    for (const char* folder : {"images", "sounds"}) {
        for (const auto& entry : fs::directory_iterator(std::string(GAME_DIR) + "/" + folder)) {
            files.push_back(std::string(folder) + "/" + entry.path().filename().string());
        }
    }
    return files;
}

std::string builtDataFile(const std::string& shared) {
    return shared == "docs/Register_File.dat" ? FRESH_TABLE : std::string(GAME_DIR) + "/" + shared;
}

std::set<std::string> expectedFiles() {
    std::set<std::string> files = {
        "games/tiro-ao-balao",
        "lib/games/tiro-ao-balao/tiro-ao-balao",
        "lib/games/tiro-ao-balao/allegro.cfg",
        "lib/games/tiro-ao-balao/patches/default.cfg",
        "lib/games/tiro-ao-balao/patches/Tone_000",
        "lib/games/tiro-ao-balao/patches/Drum_000",
        "share/applications/tiro-ao-balao.desktop",
        "share/doc/tiro-ao-balao/copyright",
        "share/doc/tiro-ao-balao/changelog.gz",
        "share/man/man6/tiro-ao-balao.6.gz",
        "share/man/pt_BR/man6/tiro-ao-balao.6.gz",
        "share/metainfo/org.example.tiro_ao_balao.metainfo.xml",
    };
    for (const char* size : {"48x48", "128x128", "256x256"}) {
        files.insert(std::string("share/icons/hicolor/") + size + "/apps/tiro-ao-balao.png");
    }
    for (const std::string& shared : sharedDataFiles()) files.insert("share/games/tiro-ao-balao/" + shared);
    return files;
}

Scratch::Scratch() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tiro install XXXXXX";
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

Scratch::~Scratch() {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

Installation::Installation(Mode mode) {
    std::string destdir;
    if (mode == IN_PLACE) {
        prefix_ = root_ = scratch() + "/opt dir";
    } else {
        destdir = scratch() + "/stage dir";
        prefix_ = "/usr";
        root_ = destdir + prefix_;
    }
    // DESTDIR is set even when empty, overriding one inherited from the environment.
    const std::string install = "DESTDIR=" + shellQuoted(destdir) + " " + shellQuoted(CMAKE_COMMAND_PATH) +
                                " --install " + shellQuoted(BUILD_DIR) + " --prefix " + shellQuoted(prefix_) +
                                " >&2";
    // scratch_ is already built, so throwing here still removes the folder.
    if (run(install) != 0) throw std::runtime_error("cmake --install failed");
}

}  // namespace install
