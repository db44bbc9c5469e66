// The Debian package that cpack makes: what it depends on and what it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "installation.h"

namespace fs = std::filesystem;
using install::shellQuoted;

namespace {

// The output of a shell command line; empty when it fails.
std::string output(const install::Scratch& scratch, const std::string& commandLine) {
    const std::string file = scratch.path() + "/output";
    return install::run(commandLine + " > " + shellQuoted(file)) == 0 ? install::readFile(file) : "";
}

std::set<std::string> packageNames(const std::string& depends) {
    std::set<std::string> names;
    std::istringstream list(depends);
    for (std::string item; std::getline(list, item, ',');) {
        std::istringstream words(item);
        std::string name;
        words >> name;
        names.insert(name);
    }
    return names;
}

// dpkg-deb -c lines: "mode owner size date time ./path[ -> target]"; every
// entry but the folders, relative to the package's prefix, with its mode.
std::map<std::string, std::string> packagedFiles(const std::string& listing) {
    std::map<std::string, std::string> files;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string mode, owner, size, date, time;
        fields >> mode >> owner >> size >> date >> time;
        std::string path;
        std::getline(fields >> std::ws, path);
        path = path.substr(0, path.find(" -> "));
        if (mode[0] != 'd') files[path.substr(path.find("/usr/") + 5)] = mode;
    }
    return files;
}

std::string modeOf(const std::map<std::string, std::string>& files, const std::string& path) {
    const auto found = files.find(path);
    return found == files.end() ? "" : found->second;
}

TEST(Package, DebDependsOnAllegroAndFreepatsAndHoldsTheInstalledGame) {
    install::Scratch scratch;
    ASSERT_EQ(install::run(shellQuoted(CPACK_COMMAND_PATH) + " -G DEB --config " +
                           shellQuoted(std::string(BUILD_DIR) + "/CPackConfig.cmake") + " -B " +
                           shellQuoted(scratch.path()) + " >&2"),
              0);
    std::string deb;
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
        if (entry.path().extension() == ".deb") deb = entry.path();
    }
    ASSERT_FALSE(deb.empty()) << "cpack made no .deb";

    const auto depends = packageNames(output(scratch, "dpkg-deb -f " + shellQuoted(deb) + " Depends"));
    EXPECT_TRUE(depends.count("liballegro4.4")) << "Allegro's runtime package is not a dependency";
    EXPECT_TRUE(depends.count("freepats")) << "freepats is not a dependency";
    EXPECT_EQ(output(scratch, "dpkg-deb -f " + shellQuoted(deb) + " Package"), "tiro-ao-balao\n");

    const auto files = packagedFiles(output(scratch, "dpkg-deb -c " + shellQuoted(deb)));
    std::set<std::string> paths;
    for (const auto& [path, mode] : files) paths.insert(path);
    EXPECT_EQ(paths, install::expectedFiles());
    EXPECT_EQ(modeOf(files, "games/tiro-ao-balao"), "-rwxr-xr-x");
    EXPECT_EQ(modeOf(files, "lib/games/tiro-ao-balao/patches/Tone_000").substr(0, 1), "l")
        << "freepats was copied";

    EXPECT_NE(output(scratch, "dpkg-deb --fsys-tarfile " + shellQuoted(deb) +
                                  " | tar -xOf - ./usr/lib/games/tiro-ao-balao/allegro.cfg")
                  .find("patches = /usr/lib/games/tiro-ao-balao/patches/\n"),
              std::string::npos);
}

}  // namespace
