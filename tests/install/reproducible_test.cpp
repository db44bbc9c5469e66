// The cpack package made with docs/building.md's commands from two clones, in two
// folders under two umasks (the tests PackageBuild.Cpack0022 and
// PackageBuild.Cpack0002, which run first), comes out as the same bytes,
// although the second was installed and packaged after a game played from
// its build had written a record into the built game folder's table: both
// hold the fresh table the generator made.
#include <gtest/gtest.h>

#include <filesystem>

#include "installation.h"
#include "packages.h"

namespace {

// The table the generator makes.
const char kFreshTable[] =
    "MARIA.....300\nJOAO......250\nANA.......200\nPEDRO.....160\nJULIA.....120\n"
    "LUCAS.....90\nBIA.......60\nRAFA......40\nTETE......20\nZECA......10\n";

TEST(Reproducible, TheCpackPackageIsTheSameFromAnotherFolderUnderAnotherUmask) {
    for (const char* build : {"cpack0022", "cpack0002"}) {
        if (const std::string reason = install::skippedBuild(build); !reason.empty()) GTEST_SKIP() << reason;
    }
    const std::string first = install::builtDeb("cpack0022"), played = install::builtDeb("cpack0002");
    ASSERT_FALSE(first.empty()) << "the build under umask 0022 left no .deb";
    ASSERT_FALSE(played.empty()) << "the build under umask 0002 left no .deb";
    EXPECT_EQ(install::readFile(install::builtFile("cpack0022", "umask")), "0022\n");
    EXPECT_EQ(install::readFile(install::builtFile("cpack0002", "umask")), "0002\n");

    EXPECT_EQ(std::filesystem::path(first).filename(), std::filesystem::path(played).filename());
    if (install::readFile(first) != install::readFile(played)) {
        install::Scratch scratch;
        ADD_FAILURE() << "the packages differ (built under umask 0022, then 0002 after a game):\n"
                      << install::debDifferences(scratch, first, played);
    }
}

TEST(Reproducible, AGamePlayedFromTheBuildIsNeitherInstalledNorPackaged) {
    if (const std::string reason = install::skippedBuild("cpack0002"); !reason.empty()) GTEST_SKIP() << reason;
    EXPECT_EQ(install::readFile(install::builtFile("cpack0002", "installed-table")), kFreshTable);
    const std::string deb = install::builtDeb("cpack0002");
    ASSERT_FALSE(deb.empty());
    install::Scratch scratch;
    EXPECT_EQ(install::debFile(scratch, deb, "./usr/share/games/tiro-ao-balao/docs/Register_File.dat"), kFreshTable);
}

}  // namespace
