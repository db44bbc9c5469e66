// The source package as Debian builds it: dpkg-buildpackage -us -uc on the
// upstream tarball and debian/, without network (the test
// PackageBuild.SourcePackage, which runs first). Lintian finds no fault in the
// source or the binary package, and the binary package holds what the cpack
// one holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "installation.h"
#include "packages.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> relations(const std::string& list) {
    std::set<std::string> all;
    std::istringstream items(list);
    for (std::string item; std::getline(items >> std::ws, item, ',');) all.insert(item);
    return all;
}

// md5sums: "hash  usr/path" for every file.
std::map<std::string, std::string> sums(const install::Scratch& scratch, const std::string& deb) {
    std::map<std::string, std::string> byPath;
    std::istringstream lines(install::output(
        scratch, "dpkg-deb --ctrl-tarfile " + install::shellQuoted(deb) + " | tar -xOf - ./md5sums"));
    for (std::string hash, path; lines >> hash >> path;) byPath[path] = hash;
    return byPath;
}

class SourcePackage : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string reason = install::skippedBuild("dh"); !reason.empty()) GTEST_SKIP() << reason;
        ASSERT_FALSE(deb_.empty()) << "dpkg-buildpackage left no .deb";
    }

    install::Scratch scratch_;
    std::string deb_ = install::builtDeb("dh");
};

TEST_F(SourcePackage, LintianFindsNoErrorOrWarningInTheSourceOrTheBinaryPackage) {
    // What the upload holds, and so what lintian checked.
    std::string changes;
    for (const auto& entry : fs::directory_iterator(fs::path(deb_).parent_path())) {
        if (entry.path().extension() == ".changes") changes = install::readFile(entry.path());
    }
    const std::string version = install::debianVersion(scratch_);
    const std::string upstream = version.substr(0, version.rfind('-'));
    for (const std::string& file :
         {"tiro-ao-balao_" + version + ".dsc", "tiro-ao-balao_" + upstream + ".orig.tar.gz",
          "tiro-ao-balao_" + version + ".debian.tar.xz", fs::path(deb_).filename().string()}) {
        EXPECT_NE(changes.find(" " + file + "\n"), std::string::npos) << "the upload lacks " << file;
    }

    const std::string report = install::readFile(install::builtFile("dh", "lintian.txt"));
    EXPECT_EQ(install::errorsAndWarnings(report), "") << report;
    EXPECT_EQ(report.find("lintian exited with"), std::string::npos) << report;
}

// The same files with the same modes and bytes, and the same fields, but for
// the program, which each build strips its own way.
TEST_F(SourcePackage, HoldsWhatTheCpackPackageHolds) {
    const std::string cpack = install::makeDeb(scratch_);
    ASSERT_FALSE(cpack.empty()) << "cpack made no .deb";

    auto entries = install::debEntries(scratch_, deb_);
    entries.erase("./");  // dpkg-deb lists the root, cpack does not
    EXPECT_EQ(entries, install::debEntries(scratch_, cpack));

    auto ours = sums(scratch_, deb_), theirs = sums(scratch_, cpack);
    EXPECT_EQ(ours.size(), theirs.size());
    for (const auto& [path, hash] : ours) {
        if (path != "usr/lib/games/tiro-ao-balao/tiro-ao-balao") {
            EXPECT_EQ(hash, theirs[path]) << path;
        }
    }

    auto fields = install::controlFields(scratch_, deb_), cpackFields = install::controlFields(scratch_, cpack);
    EXPECT_EQ(fields["Version"], install::debianVersion(scratch_));
    EXPECT_EQ(relations(fields["Depends"]), relations(cpackFields["Depends"]));
    for (const char* different : {"Depends", "Installed-Size"}) {
        fields.erase(different);
        cpackFields.erase(different);
    }
    EXPECT_EQ(fields, cpackFields);
}

TEST_F(SourcePackage, TheProgramHasDebiansHardening) {
    if (install::run("command -v hardening-check >/dev/null") != 0) {
        GTEST_SKIP() << "hardening-check (devscripts) is not installed (./test installs it)";
    }
    EXPECT_EQ(install::missingHardening(scratch_, deb_), "");
}

}  // namespace
