// The Debian package that cpack makes: what it depends on and what it holds.
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <sstream>

#include "installation.h"
#include "packages.h"

using install::shellQuoted;

namespace {

std::set<std::string> packageNames(const std::string& relations) {
    std::set<std::string> names;
    std::istringstream list(relations);
    for (std::string item; std::getline(list, item, ',');) {
        std::istringstream words(item);
        std::string name;
        words >> name;
        names.insert(name);
    }
    return names;
}

// Paths relative to the package's prefix, "./usr/" dropped.
std::set<std::string> underUsr(const std::map<std::string, std::string>& entries, bool folders) {
    std::set<std::string> paths;
    for (const auto& [path, entry] : entries) {
        if ((entry[0] == 'd') == folders && path.rfind("./usr/", 0) == 0) paths.insert(path.substr(6));
    }
    return paths;
}

std::string gunzipped(const install::Scratch& scratch, const std::string& bytes) {
    const std::string file = scratch.path() + "/compressed.gz";
    install::writeFile(file, bytes);
    return install::output(scratch, "gzip -dc " + shellQuoted(file));
}

// The build tree's package, made once for these tests (PackageBuild.Here).
class Package : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(deb_.empty()) << "cpack made no .deb"; }
    std::string field(const std::string& name) { return install::controlFields(scratch_, deb_)[name]; }

    install::Scratch scratch_;
    std::string deb_ = install::builtDeb("here");
};

TEST_F(Package, DependsOnAllegroAndXmessageRecommendsFreepatsAndHoldsTheInstalledGame) {
    const auto depends = packageNames(field("Depends"));
    EXPECT_TRUE(depends.count("liballegro4.4")) << "Allegro's runtime package is not a dependency";
    EXPECT_TRUE(depends.count("x11-utils")) << "x11-utils (xmessage, every message box) is not a dependency";
    // The game plays without the instruments, with silent tunes.
    EXPECT_FALSE(depends.count("freepats")) << "freepats is a hard dependency";
    EXPECT_EQ(packageNames(field("Recommends")), std::set<std::string>{"freepats"});
    EXPECT_EQ(field("Package"), "tiro-ao-balao");
    EXPECT_EQ(field("Section"), "games");
    // The build's choice: a packager sets their own (lintian judges the address).
    EXPECT_EQ(field("Maintainer"), TIRO_MAINTAINER);

    const auto entries = install::debEntries(scratch_, deb_);
    auto expected = install::expectedFiles();
    expected.insert({"share/doc/tiro-ao-balao/changelog.Debian.gz", "share/lintian/overrides/tiro-ao-balao"});
    EXPECT_EQ(underUsr(entries, false), expected);
    EXPECT_EQ(entries.at("./usr/games/tiro-ao-balao"), "-rwxr-xr-x root/root");
    EXPECT_EQ(entries.at("./usr/lib/games/tiro-ao-balao/tiro-ao-balao"), "-rwxr-xr-x root/root");
    for (const char* document :
         {"./usr/share/doc/tiro-ao-balao/copyright", "./usr/share/doc/tiro-ao-balao/changelog.gz",
          "./usr/share/doc/tiro-ao-balao/changelog.Debian.gz", "./usr/share/lintian/overrides/tiro-ao-balao",
          "./usr/share/man/man6/tiro-ao-balao.6.gz", "./usr/share/man/pt_BR/man6/tiro-ao-balao.6.gz",
          "./usr/share/metainfo/org.example.tiro_ao_balao.metainfo.xml",
          "./usr/lib/games/tiro-ao-balao/allegro.cfg", "./usr/lib/games/tiro-ao-balao/patches/default.cfg",
          "./usr/share/applications/tiro-ao-balao.desktop"}) {
        EXPECT_EQ(entries.at(document), "-rw-r--r-- root/root") << document;
    }
    for (const auto& [path, entry] : entries) {
        if (entry[0] == 'd') {
            EXPECT_EQ(entry, "drwxr-xr-x root/root") << path;
        }
    }
    EXPECT_EQ(entries.at("./usr/lib/games/tiro-ao-balao/patches/Tone_000").substr(0, 1), "l")
        << "freepats was copied";

    EXPECT_NE(install::debFile(scratch_, deb_, "./usr/lib/games/tiro-ao-balao/allegro.cfg")
                  .find("patches = /usr/lib/games/tiro-ao-balao/patches/\n"),
              std::string::npos);
}

// Each changelog once: the Debian one as changelog.Debian.gz, the game's own
// as changelog.gz, each the text of its source.
TEST_F(Package, HoldsTheDebianAndTheUpstreamChangelogEachOnce) {
    const std::string debian =
        gunzipped(scratch_, install::debFile(scratch_, deb_, "./usr/share/doc/tiro-ao-balao/changelog.Debian.gz"));
    const std::string upstream =
        gunzipped(scratch_, install::debFile(scratch_, deb_, "./usr/share/doc/tiro-ao-balao/changelog.gz"));
    EXPECT_EQ(debian, install::readFile(SOURCE_DIR "/debian/changelog"));
    EXPECT_EQ(upstream, install::readFile(SOURCE_DIR "/packaging/changelog"));
    EXPECT_NE(debian, upstream);
}

// Debian's policy checker, as a packager runs it before an upload. Its
// informational and pedantic notes go to the log; errors and warnings fail.
TEST_F(Package, LintianFindsNoErrorOrWarning) {
    if (install::run("command -v lintian >/dev/null") != 0) {
        GTEST_SKIP() << "lintian is not installed (./test installs it)";
    }
    const auto report = install::capture(
        scratch_.path(), "lintian --display-level '>=pedantic' --display-experimental " + shellQuoted(deb_));
    std::cerr << report.output;
    EXPECT_EQ(install::errorsAndWarnings(report.output), "");
    EXPECT_EQ(report.code, 0) << report.output;
}

// The program as packaged, stripped: Debian's hardening, read from the ELF.
TEST_F(Package, TheProgramHasDebiansHardening) {
    if (install::run("command -v hardening-check >/dev/null") != 0) {
        GTEST_SKIP() << "hardening-check (devscripts) is not installed (./test installs it)";
    }
    EXPECT_EQ(install::missingHardening(scratch_, deb_), "");
}

}  // namespace
