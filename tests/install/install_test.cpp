// The installed game: where cmake --install puts each file, and the settings
// and links that name installed paths.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>

#include "installation.h"

namespace fs = std::filesystem;
using install::Installation;
using install::readFile;

namespace {

bool executable(const std::string& file) {
    struct stat info {};
    return stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

// Every file and link of an installed tree, relative to its prefix.
std::set<std::string> treeFiles(const std::string& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_symlink() || !entry.is_directory())
            files.insert(entry.path().lexically_relative(root).string());
    }
    return files;
}

TEST(Install, PutsEveryFileWhereADebianGameKeepsIt) {
    Installation staged(Installation::STAGED);
    EXPECT_EQ(treeFiles(staged.root()), install::expectedFiles());
    EXPECT_FALSE(fs::exists(staged.scratch() + "/usr")) << "DESTDIR was not honoured";

    EXPECT_TRUE(executable(staged.launcher()));
    EXPECT_TRUE(executable(staged.path("lib/games/tiro-ao-balao/tiro-ao-balao")));
    for (const std::string& shared : install::sharedDataFiles()) {
        EXPECT_EQ(readFile(staged.data() + "/" + shared), readFile(install::builtDataFile(shared))) << shared;
    }
}

TEST(Install, LibrarySettingsAndMenuEntryNameTheInstalledPaths) {
    Installation staged(Installation::STAGED);
    // Absolute, because Allegro reads a relative patch path from the working folder.
    EXPECT_NE(readFile(staged.path("lib/games/tiro-ao-balao/allegro.cfg"))
                  .find("patches = /usr/lib/games/tiro-ao-balao/patches/\n"),
              std::string::npos);
    EXPECT_NE(readFile(staged.path("share/applications/tiro-ao-balao.desktop"))
                  .find("\nExec=\"/usr/games/tiro-ao-balao\"\n"),
              std::string::npos);
}

// The patch folder: the build's own index, and links into freepats'
// instrument folders, relative within /usr, as Debian wants them, and
// absolute from any other top-level folder.
struct PatchFolderCase {
    const char* name;
    Installation::Mode mode;
    const char* tone;
    const char* drum;
};

class InstallPatchFolder : public testing::TestWithParam<PatchFolderCase> {};

TEST_P(InstallPatchFolder, HoldsTheBuildsIndexAndLinksIntoFreepats) {
    const PatchFolderCase& c = GetParam();
    Installation installation(c.mode);
    const std::string patches = "lib/games/tiro-ao-balao/patches/";
    const std::string index = installation.path(patches + "default.cfg");
    EXPECT_FALSE(fs::is_symlink(index)) << index;
    EXPECT_EQ(readFile(index), readFile(BUILD_DIR "/patches/default.cfg"));
    EXPECT_NE(readFile(index).find("\n1 Tone_000/000_Acoustic_Grand_Piano.pat\n"), std::string::npos)
        << "no piano at Allegro's first program";
    const std::map<std::string, std::string> expected = {{"Tone_000", c.tone}, {"Drum_000", c.drum}};
    for (const auto& [name, target] : expected) {
        const std::string link = installation.path(patches + name);
        ASSERT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_EQ(fs::read_symlink(link).string(), target) << name;
        // Where the link leads from its installed place.
        const fs::path installed = fs::path(installation.prefix()) / patches / fs::read_symlink(link);
        EXPECT_EQ(installed.lexically_normal().string(), "/usr/share/midi/freepats/" + name) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, InstallPatchFolder,
    testing::Values(PatchFolderCase{"Usr", Installation::STAGED, "../../../../share/midi/freepats/Tone_000",
                                    "../../../../share/midi/freepats/Drum_000"},
                    PatchFolderCase{"Elsewhere", Installation::IN_PLACE, "/usr/share/midi/freepats/Tone_000",
                                    "/usr/share/midi/freepats/Drum_000"}),
    [](const testing::TestParamInfo<PatchFolderCase>& info) { return std::string(info.param.name); });

}  // namespace
