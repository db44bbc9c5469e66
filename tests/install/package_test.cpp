// The Debian package that cpack makes: what it depends on and what it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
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

// Makes the .deb as a packager does, in the scratch folder; its path.
std::string makeDeb(const install::Scratch& scratch) {
    const int built = install::run(shellQuoted(CPACK_COMMAND_PATH) + " -G DEB --config " +
                                   shellQuoted(std::string(BUILD_DIR) + "/CPackConfig.cmake") + " -B " +
                                   shellQuoted(scratch.path()) + " >&2");
    EXPECT_EQ(built, 0) << "cpack failed";
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
        if (entry.path().extension() == ".deb") return entry.path();
    }
    return "";
}

TEST(Package, DebDependsOnAllegroFreepatsAndXmessageAndHoldsTheInstalledGame) {
    install::Scratch scratch;
    const std::string deb = makeDeb(scratch);
    ASSERT_FALSE(deb.empty()) << "cpack made no .deb";

    const auto depends = packageNames(output(scratch, "dpkg-deb -f " + shellQuoted(deb) + " Depends"));
    EXPECT_TRUE(depends.count("liballegro4.4")) << "Allegro's runtime package is not a dependency";
    EXPECT_TRUE(depends.count("freepats")) << "freepats is not a dependency";
    EXPECT_TRUE(depends.count("x11-utils")) << "x11-utils (xmessage, every message box) is not a dependency";
    EXPECT_EQ(output(scratch, "dpkg-deb -f " + shellQuoted(deb) + " Package"), "tiro-ao-balao\n");
    EXPECT_EQ(output(scratch, "dpkg-deb -f " + shellQuoted(deb) + " Version"), "1.0.0\n");
    // The build's choice: a packager sets their own (lintian judges the address).
    EXPECT_EQ(output(scratch, "dpkg-deb -f " + shellQuoted(deb) + " Maintainer"), TIRO_MAINTAINER "\n");

    const auto files = packagedFiles(output(scratch, "dpkg-deb -c " + shellQuoted(deb)));
    std::set<std::string> paths;
    for (const auto& [path, mode] : files) paths.insert(path);
    EXPECT_EQ(paths, install::expectedFiles());
    EXPECT_EQ(modeOf(files, "games/tiro-ao-balao"), "-rwxr-xr-x");
    for (const char* document :
         {"share/doc/tiro-ao-balao/copyright", "share/doc/tiro-ao-balao/changelog.gz",
          "share/man/man6/tiro-ao-balao.6.gz", "share/metainfo/org.example.tiro_ao_balao.metainfo.xml"}) {
        EXPECT_EQ(modeOf(files, document), "-rw-r--r--") << document;
    }
    EXPECT_EQ(modeOf(files, "lib/games/tiro-ao-balao/patches/Tone_000").substr(0, 1), "l")
        << "freepats was copied";

    EXPECT_NE(output(scratch, "dpkg-deb --fsys-tarfile " + shellQuoted(deb) +
                                  " | tar -xOf - ./usr/lib/games/tiro-ao-balao/allegro.cfg")
                  .find("patches = /usr/lib/games/tiro-ao-balao/patches/\n"),
              std::string::npos);
}

// Debian's policy checker, as a packager runs it before an upload. Its
// informational and pedantic notes go to the log; errors and warnings fail.
TEST(Package, LintianFindsNoErrorOrWarning) {
    if (install::run("command -v lintian >/dev/null") != 0) {
        GTEST_SKIP() << "lintian is not installed (./test installs it)";
    }
    install::Scratch scratch;
    const std::string deb = makeDeb(scratch);
    ASSERT_FALSE(deb.empty()) << "cpack made no .deb";

    const auto report = install::capture(
        scratch.path(), "lintian --display-level '>=pedantic' --display-experimental " + shellQuoted(deb));
    std::cerr << report.output;
    std::istringstream lines(report.output);
    std::string failures;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) failures += line + "\n";
    }
    EXPECT_EQ(failures, "");
    EXPECT_EQ(report.code, 0) << report.output;
}

}  // namespace
