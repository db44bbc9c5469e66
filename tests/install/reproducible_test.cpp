// The cpack package, made with the README's commands from a clone in another
// folder under another umask (the test PackageBuild.CpackElsewhere, which runs
// first), comes out as the same bytes as the one from the build tree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "installation.h"
#include "packages.h"

namespace {

mode_t currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

TEST(Reproducible, TheCpackPackageIsTheSameFromAnotherFolderUnderAnotherUmask) {
    if (const std::string reason = install::skippedBuild("cpack"); !reason.empty()) GTEST_SKIP() << reason;
    const std::string elsewhere = install::builtDeb("cpack");
    ASSERT_FALSE(elsewhere.empty()) << "the build in another folder left no .deb";
    std::string umaskThere = install::readFile(install::builtFile("cpack", "umask"));
    umaskThere = umaskThere.substr(0, umaskThere.find('\n'));
    EXPECT_NE(std::stoi(umaskThere, nullptr, 8), static_cast<int>(currentUmask())) << "the same umask";

    install::Scratch scratch;
    const std::string here = install::makeDeb(scratch);
    ASSERT_FALSE(here.empty()) << "cpack made no .deb";
    EXPECT_EQ(std::filesystem::path(here).filename(), std::filesystem::path(elsewhere).filename());
    if (install::readFile(here) != install::readFile(elsewhere)) {
        ADD_FAILURE() << "the packages differ (built here, then elsewhere under umask " << umaskThere
                      << "):\n"
                      << install::debDifferences(scratch, here, elsewhere);
    }
}

}  // namespace
