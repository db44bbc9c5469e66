// The installed game: where cmake --install puts each file, and the launcher
// that gives every player a folder of their own to run the game in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "harness.h"
#include "installation.h"
#include "recording.h"
#include "shell/catalogue.h"

namespace fs = std::filesystem;
using e2e::Millis;
using install::Installation;
using install::readFile;

namespace {

const std::string FRESH_RECORDS = std::string(GAME_DIR) + "/docs/Register_File.dat";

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
        EXPECT_EQ(readFile(staged.data() + "/" + shared), readFile(std::string(GAME_DIR) + "/" + shared))
            << shared;
    }
}

TEST(Install, LibrarySettingsAndMenuEntryNameTheInstalledPaths) {
    Installation staged(Installation::STAGED);
    const std::string libraryDir = "/usr/lib/games/tiro-ao-balao";

    // Absolute, because Allegro reads a relative patch path from the working folder.
    EXPECT_NE(readFile(staged.path("lib/games/tiro-ao-balao/allegro.cfg"))
                  .find("patches = " + libraryDir + "/patches/\n"),
              std::string::npos);
    for (const char* patchFile : {"default.cfg", "Tone_000", "Drum_000"}) {
        const std::string link = staged.path("lib/games/tiro-ao-balao/patches/") + patchFile;
        ASSERT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_EQ(fs::read_symlink(link), fs::read_symlink(std::string(BUILD_DIR) + "/patches/" + patchFile));
    }

    const std::string entryFile = staged.path("share/applications/tiro-ao-balao.desktop");
    EXPECT_EQ(install::run("desktop-file-validate " + install::shellQuoted(entryFile) + " >&2"), 0);
    const std::string entry = readFile(entryFile);
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Tiro ao Balão\n",
                             "\nExec=\"/usr/games/tiro-ao-balao\"\n", "\nIcon=tiro-ao-balao\n",
                             "\nTerminal=false\n", "\nCategories=Game;ArcadeGame;\n"}) {
        EXPECT_NE(entry.find(line), std::string::npos) << "missing " << line << " in\n" << entry;
    }
}

// A player with a home of their own, in the installation's scratch folder.
struct Player {
    explicit Player(const Installation& installation) : home(installation.scratch() + "/home of player") {
        fs::create_directories(home);
    }
    std::string home;
    std::string folder() const { return home + "/.local/share/tiro-ao-balao"; }
    std::string records() const { return folder() + "/docs/Register_File.dat"; }
};

e2e::Options launcher(const Installation& installation,
                      std::vector<std::pair<std::string, std::string>> env) {
    e2e::Options options;
    options.command = {installation.launcher()};
    options.env = std::move(env);
    return options;
}

e2e::Options launcherFor(const Installation& installation, const Player& player) {
    return launcher(installation, {{"HOME", player.home}, {"XDG_DATA_HOME", ""}});
}

// The screen once it has stopped changing for a while: the menu draws its
// entries a pass after its background.
e2e::Image settledScreen(e2e::Session& game) {
    e2e::Image previous;
    auto since = std::chrono::steady_clock::now();
    return game.waitForScreen([&](const e2e::Image& image) {
        const auto now = std::chrono::steady_clock::now();
        if (image.pixels != previous.pixels) {
            previous = image;
            since = now;
        }
        return now - since > Millis(300);
    });
}

// Holds the key until the box has moved once, which it does at most once per pass.
void moveOnce(e2e::Session& game, KeySym key, const e2e::Image& before) {
    game.keyDown(key);
    game.waitForScreen([&](const e2e::Image& image) { return image.pixels != before.pixels; });
    game.keyUp(key);
}

// Down until the box is on Exit (held, it moves once per pass and stops there), then Enter.
void chooseExit(e2e::Session& game) {
    game.keyDown(XK_Down);
    std::this_thread::sleep_for(Millis(400));
    game.keyUp(XK_Down);
    game.tap(XK_Return);
}

TEST(Launcher, FirstStartMakesThePlayersFolderAndRunsTheGameThere) {
    e2e::Image builtMenu;
    {
        e2e::GameDir built;
        e2e::Session game(built);
        ASSERT_TRUE(game.waitForWindow());
        builtMenu = settledScreen(game);
    }
    ASSERT_FALSE(builtMenu.empty());

    Installation installation(Installation::IN_PLACE);
    Player player(installation);
    music::Recording sound;
    e2e::GameDir unused;
    e2e::Options options = launcherFor(installation, player);
    for (const auto& variable : sound.env()) options.env.push_back(variable);
    e2e::Session game(unused, options);
    ASSERT_TRUE(game.waitForWindow()) << game.stderrText();

    EXPECT_EQ(fs::read_symlink(player.folder() + "/images"), installation.data() + "/images");
    EXPECT_EQ(fs::read_symlink(player.folder() + "/sounds"), installation.data() + "/sounds");
    EXPECT_EQ(readFile(player.records()), readFile(FRESH_RECORDS));
    EXPECT_EQ(fs::status(player.records()).permissions() & fs::perms::owner_write, fs::perms::owner_write);

    const e2e::Image menu = settledScreen(game);
    EXPECT_TRUE(menu.pixels == builtMenu.pixels) << "the installed game's menu differs from the built game's";
    EXPECT_GT(sound.loudest(0, sound.mark()), music::AUDIBLE) << "the installed game plays no menu tune";

    chooseExit(game);
    EXPECT_EQ(game.waitForExit().code, 0);
}

TEST(Launcher, LaterStartsKeepThePlayersOwnRecords) {
    Installation installation(Installation::IN_PLACE);
    Player player(installation);
    e2e::GameDir unused;
    {
        e2e::Session first(unused, launcherFor(installation, player));
        ASSERT_TRUE(first.waitForWindow()) << first.stderrText();
        chooseExit(first);
        ASSERT_EQ(first.waitForExit().code, 0);
    }
    // Not a table any more: the game itself says so when it reads the player's file.
    const std::string damaged = "rabiscos\n";
    std::ofstream(player.records(), std::ios::trunc) << damaged;

    e2e::Session second(unused, launcherFor(installation, player));
    ASSERT_TRUE(second.waitForWindow()) << second.stderrText();
    EXPECT_EQ(readFile(player.records()), damaged);
    moveOnce(second, XK_Down, settledScreen(second));  // Records
    second.tap(XK_Return);
    chooseExit(second);
    EXPECT_EQ(second.waitForExit().code, 0);
    // Enter may still be down back in the menu and open the records screen again.
    const auto messages = second.messages();
    ASSERT_FALSE(messages.empty()) << "the records screen found nothing wrong with the player's file";
    for (const std::string& message : messages) EXPECT_EQ(message, message_text(MSG_HIGH_SCORES));
    EXPECT_EQ(readFile(player.records()), damaged);
}

// Without a display the game ends at once with its own message and exit code
// 1, which is enough to see where the launcher ran it.
struct FolderCase {
    const char* name;
    const char* xdgDataHome;
    bool absolute;               // xdgDataHome is taken inside the scratch folder
    const char* expectedFolder;  // relative to the scratch folder
};

class LauncherFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(LauncherFolder, FollowsXdgDataHome) {
    const FolderCase& c = GetParam();
    Installation installation(Installation::IN_PLACE);
    Player player(installation);
    const std::string xdg = c.absolute ? installation.scratch() + "/" + c.xdgDataHome : c.xdgDataHome;
    e2e::GameDir unused;
    e2e::Options options = launcher(installation, {{"HOME", player.home}, {"XDG_DATA_HOME", xdg}});
    options.noDisplay = true;
    e2e::Session game(unused, options);

    EXPECT_EQ(game.waitForExit().code, 1) << game.stderrText();
    EXPECT_NE(game.stdoutText().find(message_text(MSG_NO_WINDOW)), std::string::npos)
        << "the game did not run";
    const std::string folder = installation.scratch() + "/" + c.expectedFolder;
    EXPECT_TRUE(fs::is_symlink(folder + "/images"));
    EXPECT_TRUE(fs::is_symlink(folder + "/sounds"));
    EXPECT_EQ(readFile(folder + "/docs/Register_File.dat"), readFile(FRESH_RECORDS));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherFolder,
    testing::Values(FolderCase{"Empty", "", false, "home of player/.local/share/tiro-ao-balao"},
                    FolderCase{"Absolute", "my data", true, "my data/tiro-ao-balao"},
                    FolderCase{"Relative", "relative data", false,
                               "home of player/.local/share/tiro-ao-balao"}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// A folder that cannot be made: a plain file stands where a folder must go.
struct BlockedCase {
    const char* name;
    bool blockHome;  // HOME is a file (XDG_DATA_HOME unset), else XDG_DATA_HOME lies under a file
};

class LauncherBlocked : public testing::TestWithParam<BlockedCase> {};

TEST_P(LauncherBlocked, SaysSoAndEndsWithOne) {
    Installation installation(Installation::IN_PLACE);
    const std::string file = installation.scratch() + "/a file";
    std::ofstream(file) << "not a folder\n";
    e2e::GameDir unused;
    e2e::Options options =
        GetParam().blockHome
            ? launcher(installation, {{"HOME", file}, {"XDG_DATA_HOME", ""}})
            : launcher(installation, {{"HOME", installation.scratch()}, {"XDG_DATA_HOME", file + "/data"}});
    options.noDisplay = true;
    e2e::Session game(unused, options);

    EXPECT_EQ(game.waitForExit().code, 1);
    EXPECT_NE(game.stderrText().find("\"" + file + "/"), std::string::npos) << game.stderrText();
    EXPECT_EQ(game.stdoutText().find(message_text(MSG_NO_WINDOW)), std::string::npos)
        << "the game was started";
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherBlocked,
                         testing::Values(BlockedCase{"Home", true}, BlockedCase{"XdgDataHome", false}),
                         [](const testing::TestParamInfo<BlockedCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
