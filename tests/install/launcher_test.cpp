// The installed launcher: it gives every player a folder of their own to run
// the game in, answers --help and --version like a Unix command, and shows its
// errors in a box when nobody sees standard error.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "harness.h"
#include "installation.h"
#include "recording.h"
#include "window.h"
#include "shell/catalogue.h"

namespace fs = std::filesystem;
using e2e::Millis;
using install::Installation;
using install::readFile;
using install::shellQuoted;

namespace {

const std::string FRESH_RECORDS = FRESH_TABLE;

// A player with a home of their own, in the installation's scratch folder.
struct Player {
    explicit Player(const Installation& installation) : home(installation.scratch() + "/home of player") {
        fs::create_directories(home);
    }
    std::string home;
    std::string folder() const { return home + "/.local/share/tiro-ao-balao"; }
    std::string records() const { return folder() + "/docs/Register_File.dat"; }
};

// In a UTF-8 locale unless the test names another (LC_ALL, given later in
// `env`, wins).
e2e::Options launcher(const Installation& installation,
                      std::vector<std::pair<std::string, std::string>> env) {
    e2e::Options options;
    options.command = {installation.launcher()};
    options.env = {{"LC_ALL", "C.UTF-8"}, {"LOCPATH", TIRO_TEST_LOCALES}};
    for (auto& variable : env) options.env.push_back(std::move(variable));
    return options;
}

e2e::Options launcherFor(const Installation& installation, const Player& player) {
    return launcher(installation, {{"HOME", player.home}, {"XDG_DATA_HOME", ""}});
}

using expected::Entry;
using expected::EXIT;
using expected::NEW_GAME;
using expected::RECORDS;

bool boxOn(const e2e::Image& image, Entry entry) { return box_entry(image) == entry; }

// For failure messages: where the box stood.
std::string boxProbes(const e2e::Image& image) {
    if (image.empty()) return "no window";
    return "the box stood at entry " + std::to_string(box_entry(image)) + " (-1: at none)";
}

testing::AssertionResult menuShowsBoxOn(e2e::Session& game, Entry entry) {
    e2e::Image last;
    if (!game.waitForScreen([&](const e2e::Image& image) { return boxOn(image, entry); }, Millis(5000), &last)
             .empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the box never stood on entry " << entry << "; " << boxProbes(last);
}

// Down, one pass at a time, until the box is on Exit; then Enter.
testing::AssertionResult chooseExit(e2e::Session& game) {
    if (!game.pressUntil(
            XK_Down, [&] { return boxOn(game.capture(), EXIT); }, Millis(5000)))
        return testing::AssertionFailure() << "the box did not reach Exit; " << boxProbes(game.capture());
    game.tap(XK_Return);
    return testing::AssertionSuccess();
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

TEST(Launcher, FirstStartMakesThePlayersFolderAndRunsTheGameThere) {
    e2e::Image builtMenu;
    {
        e2e::GameDir built;
        e2e::Session game(built);
        ASSERT_TRUE(game.waitForWindow());
        ASSERT_TRUE(menuShowsBoxOn(game, NEW_GAME));
        builtMenu = settledScreen(game);
    }
    ASSERT_FALSE(builtMenu.empty()) << "the built game's menu never settled";

    Installation installation(Installation::IN_PLACE);
    Player player(installation);
    music::Recording sound;
    e2e::GameDir unused;
    e2e::Options options = launcherFor(installation, player);
    for (const auto& variable : sound.env()) options.env.push_back(variable);
    e2e::Session game(unused, options);
    ASSERT_TRUE(game.waitForWindow()) << game.stderrText();
    // The menu entry names the class of the window the game shows, so that a
    // dock or task switcher puts the window under the entry.
    const std::string entry = readFile(installation.path("share/applications/tiro-ao-balao.desktop"));
    const std::string key = "\nStartupWMClass=";
    const std::size_t at = entry.find(key);
    ASSERT_NE(at, std::string::npos) << entry;
    EXPECT_EQ(game.windowClass(), entry.substr(at + key.size(), entry.find('\n', at + 1) - at - key.size()));

    EXPECT_EQ(fs::read_symlink(player.folder() + "/images"), installation.data() + "/images");
    EXPECT_EQ(fs::read_symlink(player.folder() + "/sounds"), installation.data() + "/sounds");
    EXPECT_EQ(readFile(player.records()), readFile(FRESH_RECORDS));
    EXPECT_EQ(fs::status(player.records()).permissions() & fs::perms::owner_write, fs::perms::owner_write);

    ASSERT_TRUE(menuShowsBoxOn(game, NEW_GAME));
    const e2e::Image menu = settledScreen(game);
    ASSERT_FALSE(menu.empty()) << "the installed game's menu never settled";
    EXPECT_TRUE(menu.pixels == builtMenu.pixels) << "the installed game's menu differs from the built game's";
    EXPECT_GT(sound.loudest(0, sound.mark()), music::AUDIBLE) << "the installed game plays no menu tune";

    ASSERT_TRUE(chooseExit(game));
    EXPECT_EQ(game.waitForExit().code, 0);
}

TEST(Launcher, LaterStartsKeepThePlayersOwnRecords) {
    Installation installation(Installation::IN_PLACE);
    Player player(installation);
    e2e::GameDir unused;
    {
        e2e::Session first(unused, launcherFor(installation, player));
        ASSERT_TRUE(first.waitForWindow()) << first.stderrText();
        ASSERT_TRUE(menuShowsBoxOn(first, NEW_GAME));
        ASSERT_TRUE(chooseExit(first));
        ASSERT_EQ(first.waitForExit().code, 0);
    }
    // Not a table any more: the game itself says so when it reads the player's file.
    const std::string damaged = "rabiscos\n";
    std::ofstream(player.records(), std::ios::trunc) << damaged;

    e2e::Session second(unused, launcherFor(installation, player));
    ASSERT_TRUE(second.waitForWindow()) << second.stderrText();
    ASSERT_TRUE(menuShowsBoxOn(second, NEW_GAME));
    ASSERT_TRUE(second.pressUntil(XK_Down, [&] { return boxOn(second.capture(), RECORDS); }))
        << "the box did not reach Records; " << boxProbes(second.capture());
    // Short presses until the menu leaves: one pass sees Enter, so the records
    // screen opens once. It shows its background first, then the message.
    ASSERT_TRUE(second.pressUntil(XK_Return, [&] {
        return !second.messages().empty() || !boxOn(second.capture(), RECORDS);
    })) << "the records screen did not open";
    ASSERT_TRUE(menuShowsBoxOn(second, RECORDS)) << "the menu did not come back";
    ASSERT_TRUE(chooseExit(second));
    EXPECT_EQ(second.waitForExit().code, 0);
    EXPECT_EQ(second.messages(), std::vector<std::string>{message_text(MSG_HIGH_SCORES)});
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

// What stands at images/ in the player's folder before a start, and what must
// stand there after it. Only a missing or wrong link is made again.
struct LinkCase {
    const char* name;
    enum { NOTHING, LINK_TO_SHARED, LINK_ELSEWHERE, DANGLING_LINK, OWN_FOLDER } before;
};

class LauncherLinks : public testing::TestWithParam<LinkCase> {};

TEST_P(LauncherLinks, MakesOnlyMissingOrWrongLinks) {
    const LinkCase& c = GetParam();
    Installation installation(Installation::IN_PLACE);
    Player player(installation);
    const std::string images = player.folder() + "/images";
    const std::string shared = installation.data() + "/images";
    fs::create_directories(player.folder());
    switch (c.before) {
        case LinkCase::NOTHING:
            break;
        case LinkCase::LINK_TO_SHARED:
            fs::create_symlink(shared, images);
            break;
        case LinkCase::LINK_ELSEWHERE:
            fs::create_directories(installation.scratch() + "/old install/images");
            fs::create_symlink(installation.scratch() + "/old install/images", images);
            break;
        case LinkCase::DANGLING_LINK:
            fs::create_symlink(installation.scratch() + "/gone", images);
            break;
        case LinkCase::OWN_FOLDER:
            fs::create_directories(images);
            std::ofstream(images + "/mine.bmp") << "the player's own\n";
            break;
    }
    e2e::GameDir unused;
    e2e::Options options = launcherFor(installation, player);
    options.noDisplay = true;
    e2e::Session game(unused, options);

    EXPECT_EQ(game.waitForExit().code, 1) << game.stderrText();
    EXPECT_NE(game.stdoutText().find(message_text(MSG_NO_WINDOW)), std::string::npos)
        << "the game did not run: " << game.stderrText();
    if (c.before == LinkCase::OWN_FOLDER) {
        EXPECT_FALSE(fs::is_symlink(images));
        EXPECT_EQ(readFile(images + "/mine.bmp"), "the player's own\n");
    } else {
        ASSERT_TRUE(fs::is_symlink(images));
        EXPECT_EQ(fs::read_symlink(images), shared);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherLinks,
                         testing::Values(LinkCase{"Missing", LinkCase::NOTHING},
                                         LinkCase{"Right", LinkCase::LINK_TO_SHARED},
                                         LinkCase{"Elsewhere", LinkCase::LINK_ELSEWHERE},
                                         LinkCase{"Dangling", LinkCase::DANGLING_LINK},
                                         LinkCase{"PlayersOwnFolder", LinkCase::OWN_FOLDER}),
                         [](const testing::TestParamInfo<LinkCase>& info) {
                             return std::string(info.param.name);
                         });

// The command line that runs a program as the unprivileged user nobody when
// the test runs as root, which ignores permissions; else as the test's user.
std::vector<std::string> unprivileged(const std::string& program) {
    if (geteuid() != 0) return {program};
    return {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", program};
}

// A kiosk or a read-only home: the folder a first start made, with nothing
// in it writable, still starts the game.
TEST(Launcher, StartsTheGameFromACompleteReadOnlyFolder) {
    Installation installation(Installation::IN_PLACE);
    Player player(installation);
    fs::permissions(installation.scratch(), fs::perms(0755));
    if (geteuid() == 0) {
        ASSERT_EQ(install::run("chown -R nobody:nogroup " + shellQuoted(player.home)), 0);
    }
    // Any message of the game would go to a box: the stand-in records it in a
    // file that the player may write, outside the read-only home.
    const std::string messages = installation.scratch() + "/messages";
    std::ofstream{messages};
    fs::permissions(messages, fs::perms(0666));
    const std::string bin = installation.scratch() + "/bin";
    fs::create_directories(bin);
    fs::copy_file(XMESSAGE_STAND_IN, bin + "/xmessage");
    std::vector<std::pair<std::string, std::string>> env = {{"HOME", player.home},
                                                            {"XDG_DATA_HOME", ""},
                                                            {"E2E_MESSAGE_LOG", messages},
                                                            {"PATH", bin + ":/usr/bin:/bin"}};
    e2e::GameDir unused;
    {
        e2e::Options first = launcher(installation, env);
        first.command = unprivileged(installation.launcher());
        first.noDisplay = true;
        e2e::Session game(unused, first);
        ASSERT_EQ(game.waitForExit().code, 1) << game.stderrText();
        ASSERT_NE(game.stdoutText().find(message_text(MSG_NO_WINDOW)), std::string::npos)
            << "the first start did not run the game: " << game.stderrText();
    }
    // Writable again at the end, so that a user other than root can remove it.
    struct Restore {
        std::string home;
        ~Restore() { install::run("chmod -R u+w " + shellQuoted(home)); }
    } restore{player.home};
    ASSERT_EQ(install::run("chmod -R a-w " + shellQuoted(player.home)), 0);

    e2e::Options second = launcher(installation, env);
    second.command = unprivileged(installation.launcher());
    e2e::Session game(unused, second);
    ASSERT_TRUE(game.waitForWindow()) << game.stderrText();
    ASSERT_TRUE(menuShowsBoxOn(game, NEW_GAME));
    ASSERT_TRUE(chooseExit(game));
    EXPECT_EQ(game.waitForExit().code, 0) << game.stderrText();
    EXPECT_EQ(game.stderrText().find("tiro-ao-balao:"), std::string::npos) << game.stderrText();
    EXPECT_EQ(readFile(messages), "") << "the game showed a message";
    EXPECT_EQ(fs::read_symlink(player.folder() + "/images"), installation.data() + "/images");
    EXPECT_EQ(readFile(player.records()), readFile(FRESH_RECORDS));
}

// --- the player's table at a start without a display (the game then ends at
// once with its own message and exit code 1)

// A start to its end; false, with the reason, when the game did not run.
testing::AssertionResult startsTheGame(e2e::Session& game) {
    const e2e::ExitStatus status = game.waitForExit();
    if (status.finished && status.code == 1 && game.stdoutText().find(message_text(MSG_NO_WINDOW)) != std::string::npos &&
        game.stderrText().find("tiro-ao-balao:") == std::string::npos && game.messages().empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the game did not start (" << status << "): " << game.stderrText()
                                       << game.stdoutText();
}

e2e::Options withoutDisplay(const Installation& installation, const Player& player,
                            std::vector<std::pair<std::string, std::string>> more = {}) {
    e2e::Options options = launcherFor(installation, player);
    options.noDisplay = true;
    for (auto& variable : more) options.env.push_back(std::move(variable));
    return options;
}

// What the first start left in docs/ besides the table: at most the game's
// own temporary files.
std::vector<std::string> strayFiles(const Player& player) {
    std::vector<std::string> stray;
    for (const auto& entry : fs::directory_iterator(player.folder() + "/docs")) {
        const std::string name = entry.path().filename().string();
        if (name != "Register_File.dat" && name.rfind(".tiro-ao-balao-tmp-", 0) != 0) stray.push_back(name);
    }
    return stray;
}

// On a slow disk (every file made takes its time), a first start killed at
// random moments, then started again.
TEST(LauncherFirstStart, KilledAtAnyMomentLeavesNoTableThatBlocksTheNextStart) {
    Installation installation(Installation::IN_PLACE);
    e2e::GameDir unused;
    const std::vector<std::pair<std::string, std::string>> slowDisk = {{"E2E_CREATE_DELAY_MS", "40"}};
    Millis whole{0};
    {
        Player player(installation);
        const auto start = std::chrono::steady_clock::now();
        e2e::Session game(unused, withoutDisplay(installation, player, slowDisk));
        ASSERT_TRUE(startsTheGame(game));
        whole = std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - start);
    }
    std::mt19937 random(16);
    const std::string fresh = readFile(FRESH_RECORDS);
    for (int round = 0; round < 40; ++round) {
        fs::remove_all(installation.scratch() + "/home of player");
        Player player(installation);
        const Millis cut(std::uniform_int_distribution<long>(0, whole.count())(random));
        {
            e2e::Session game(unused, withoutDisplay(installation, player, slowDisk));
            std::this_thread::sleep_for(cut);
            kill(-game.pid(), SIGKILL);
            game.waitForExit();
        }
        const std::string after = "killed after " + std::to_string(cut.count()) + " ms of " +
                                  std::to_string(whole.count());
        if (fs::exists(fs::symlink_status(player.records()))) {
            ASSERT_EQ(readFile(player.records()), fresh) << "a part-written table, " << after;
        }
        e2e::Session again(unused, withoutDisplay(installation, player));
        ASSERT_TRUE(startsTheGame(again)) << after;
        ASSERT_EQ(readFile(player.records()), fresh) << after;
        ASSERT_EQ(strayFiles(player), std::vector<std::string>{}) << after;
    }
}

// A double click: two starts at the same moment, on a slow disk.
TEST(LauncherFirstStart, TwoStartsAtOnceBothStartTheGame) {
    Installation installation(Installation::IN_PLACE);
    e2e::GameDir unused;
    for (int round = 0; round < 8; ++round) {
        fs::remove_all(installation.scratch() + "/home of player");
        Player player(installation);
        const auto options = withoutDisplay(installation, player, {{"E2E_CREATE_DELAY_MS", "100"}});
        e2e::Session first(unused, options);
        e2e::Session second(unused, options);
        EXPECT_TRUE(startsTheGame(first)) << "round " << round;
        EXPECT_TRUE(startsTheGame(second)) << "round " << round;
        ASSERT_EQ(readFile(player.records()), readFile(FRESH_RECORDS)) << "round " << round;
    }
}

// What stands at docs/Register_File.dat before a start, and where the fresh
// table must be after it.
struct TableCase {
    const char* name;
    enum { EMPTY_FILE, DANGLING_LINK, LINK_TO_AN_EMPTY_FILE, DAMAGED } before;
};

void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

class LauncherTable : public testing::TestWithParam<TableCase> {};

TEST_P(LauncherTable, PutsTheFreshTableWhereNoRecordIsLost) {
    const TableCase& c = GetParam();
    Installation installation(Installation::IN_PLACE);
    Player player(installation);
    fs::create_directories(player.folder() + "/docs");
    const std::string synced = installation.scratch() + "/synced/table.dat";  // where a link points
    fs::create_directories(installation.scratch() + "/synced");
    switch (c.before) {
        case TableCase::EMPTY_FILE:
            std::ofstream{player.records()};
            break;
        case TableCase::DANGLING_LINK:
            fs::create_symlink(synced, player.records());
            break;
        case TableCase::LINK_TO_AN_EMPTY_FILE:
            std::ofstream{synced};
            fs::create_symlink(synced, player.records());
            break;
        case TableCase::DAMAGED:
            std::ofstream(player.records()) << "x";
            break;
    }
    e2e::GameDir unused;
    e2e::Session game(unused, withoutDisplay(installation, player));
    ASSERT_TRUE(startsTheGame(game));
    const bool linked = c.before == TableCase::DANGLING_LINK || c.before == TableCase::LINK_TO_AN_EMPTY_FILE;
    if (linked) {
        EXPECT_EQ(fs::read_symlink(player.records()), synced) << "the link was replaced";
        EXPECT_EQ(readFile(synced), readFile(FRESH_RECORDS));
    } else {
        EXPECT_FALSE(fs::is_symlink(player.records()));
        EXPECT_EQ(readFile(player.records()), c.before == TableCase::DAMAGED ? "x" : readFile(FRESH_RECORDS));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherTable,
                         testing::Values(TableCase{"EmptyFile", TableCase::EMPTY_FILE},
                                         TableCase{"DanglingLink", TableCase::DANGLING_LINK},
                                         TableCase{"LinkToAnEmptyFile", TableCase::LINK_TO_AN_EMPTY_FILE},
                                         TableCase{"DamagedLeftAlone", TableCase::DAMAGED}),
                         [](const testing::TestParamInfo<TableCase>& info) {
                             return std::string(info.param.name);
                         });

// A link into a folder that is gone: nothing can be put there, and the
// player is told which link and which file.
TEST(LauncherFirstStart, ALinkIntoAMissingFolderIsNamedWithItsTarget) {
    Installation installation(Installation::IN_PLACE);
    Player player(installation);
    fs::create_directories(player.folder() + "/docs");
    const std::string target = installation.scratch() + "/unplugged drive/table.dat";
    fs::create_symlink(target, player.records());
    e2e::GameDir unused;
    e2e::Session game(unused, withoutDisplay(installation, player));
    EXPECT_EQ(game.waitForExit().code, 1);
    EXPECT_EQ(game.stderrText(), "tiro-ao-balao: não foi possível criar \"" + target + "\", para onde aponta \"" +
                                     player.records() + "\".\n");
    EXPECT_EQ(game.stdoutText().find(message_text(MSG_NO_WINDOW)), std::string::npos) << "the game was started";
    EXPECT_EQ(fs::read_symlink(player.records()), target);
}

// --help and --version need no display and leave no trace; anything else is
// refused. Run without DISPLAY: had the game started, it would say so on
// standard output and end with 1.
struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* stdoutStart;  // standard output begins with this
    bool whole;               // and holds nothing else
    const char* stderrText;   // the whole of standard error
};

// The texts are written in UTF-8, also in the C locale, which names no
// character set; a locale of another one gets them in that one.
struct LocaleCase {
    const char* locale;
    bool latin1;  // the texts come in ISO-8859-1
};
const LocaleCase kLocales[] = {{"C", false}, {"C.UTF-8", false}, {"pt_BR.ISO-8859-1", true}};

// UTF-8 text of the Latin-1 range as ISO-8859-1 bytes.
std::string latin1(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            const unsigned char next = static_cast<unsigned char>(utf8[++i]);
            out += static_cast<char>(((c & 0x1f) << 6) | (next & 0x3f));
        }
    }
    return out;
}

class LauncherOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(LauncherOptions, AnswerWithoutStartingTheGame) {
    const OptionCase& c = GetParam();
    Installation installation(Installation::IN_PLACE);
    Player player(installation);
    for (const LocaleCase& l : kLocales) {
        SCOPED_TRACE(l.locale);
        e2e::GameDir unused;
        e2e::Options options = launcherFor(installation, player);
        options.env.push_back({"LC_ALL", l.locale});
        options.args = c.args;
        options.noDisplay = true;
        e2e::Session game(unused, options);

        EXPECT_EQ(game.waitForExit().code, c.code);
        const std::string out = game.stdoutText();
        const std::string start = l.latin1 ? latin1(c.stdoutStart) : c.stdoutStart;
        EXPECT_EQ(c.whole ? out : out.substr(0, start.size()), start) << out;
        EXPECT_EQ(game.stderrText(), l.latin1 ? latin1(c.stderrText) : c.stderrText);
        EXPECT_EQ(out.find(message_text(MSG_NO_WINDOW)), std::string::npos) << "the game ran";
        EXPECT_FALSE(fs::exists(player.home + "/.local")) << "a folder was made";
    }
}

const char* const USAGE = "Uso: tiro-ao-balao [--help | --version]\n\nTiro ao Balão: acerte com o mouse os balões";

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherOptions,
    testing::Values(
        OptionCase{"Version", {"--version"}, 0, "tiro-ao-balao 1.0.0\n", true, ""},
        OptionCase{"Help", {"--help"}, 0, USAGE, false, ""},
        OptionCase{"ShortHelp", {"-h"}, 0, USAGE, false, ""},
        OptionCase{"HelpBeforeAnything", {"--help", "--fullscreen"}, 0, USAGE, false, ""},
        OptionCase{"UnknownOption",
                   {"--fullscreen"},
                   2,
                   "",
                   true,
                   "tiro-ao-balao: opção desconhecida: --fullscreen\n"
                   "Use \"tiro-ao-balao --help\" para ver as opções.\n"},
        OptionCase{
            "UnknownShortOption",
            {"-v"},
            2,
            "",
            true,
            "tiro-ao-balao: opção desconhecida: -v\nUse \"tiro-ao-balao --help\" para ver as opções.\n"},
        OptionCase{"Argument",
                   {"records.dat"},
                   2,
                   "",
                   true,
                   "tiro-ao-balao: argumento inesperado: records.dat\n"
                   "Use \"tiro-ao-balao --help\" para ver as opções.\n"}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(Launcher, HelpTellsTheOptionsAndThePlayersFolder) {
    Installation installation(Installation::IN_PLACE);
    Player player(installation);
    e2e::GameDir unused;
    e2e::Options options = launcherFor(installation, player);
    options.args = {"--help"};
    options.noDisplay = true;
    e2e::Session game(unused, options);
    ASSERT_EQ(game.waitForExit().code, 0);
    const std::string help = game.stdoutText();
    for (const std::string& part :
         {std::string(USAGE), std::string("\nXDG_DATA_HOME não está definido ou não é um caminho absoluto.\n"),
          std::string("\nOpções:\n  -h, --help   mostra esta ajuda e sai\n"),
          std::string("\n  --version    mostra a versão e sai\n"), std::string("\nVeja também: "),
          std::string("$XDG_DATA_HOME/tiro-ao-balao"), std::string("~/.local/share/tiro-ao-balao"),
          std::string("docs/Register_File.dat"), "\nA sua pasta: " + player.folder() + "\n",
          std::string("man tiro-ao-balao")}) {
        EXPECT_NE(help.find(part), std::string::npos) << "no \"" << part << "\" in\n" << help;
    }
}

// A folder that cannot be made: a plain file stands where a folder must go.
// The reason always goes to standard error; without a terminal to read it
// there, and with a display, it also comes in a box.
struct BlockedCase {
    const char* name;
    bool blockHome;  // HOME is a file (XDG_DATA_HOME unset), else XDG_DATA_HOME lies under a file
    bool display;
    bool terminal;  // standard error is a terminal (the launcher runs under script(1))
    const char* locale = "C.UTF-8";
};

class LauncherBlocked : public testing::TestWithParam<BlockedCase> {};

TEST_P(LauncherBlocked, SaysSoAndEndsWithOne) {
    const BlockedCase& c = GetParam();
    Installation installation(Installation::IN_PLACE);
    const std::string file = installation.scratch() + "/a file";
    std::ofstream(file) << "not a folder\n";
    e2e::GameDir unused;
    e2e::Options options =
        c.blockHome
            ? launcher(installation, {{"HOME", file}, {"XDG_DATA_HOME", ""}})
            : launcher(installation, {{"HOME", installation.scratch()}, {"XDG_DATA_HOME", file + "/data"}});
    options.env.push_back({"LC_ALL", c.locale});
    options.noDisplay = !c.display;
    if (c.terminal) {
        options.command = {
            "script", "--quiet", "--return", "--command", shellQuoted(installation.launcher()), "/dev/null"};
    }
    const std::string folder =
        c.blockHome ? file + "/.local/share/tiro-ao-balao" : file + "/data/tiro-ao-balao";
    const std::string text = "tiro-ao-balao: não foi possível criar a pasta \"" + folder + "\".";
    e2e::Session game(unused, options);

    EXPECT_EQ(game.waitForExit().code, 1);
    // Under script(1) the terminal's output, with its \r\n, is the session's standard output.
    EXPECT_EQ(c.terminal ? game.stdoutText() : game.stderrText(), text + (c.terminal ? "\r\n" : "\n"));
    EXPECT_EQ(game.messages(),
              c.display && !c.terminal ? std::vector<std::string>{text} : std::vector<std::string>{});
    EXPECT_EQ(game.stdoutText().find(message_text(MSG_NO_WINDOW)), std::string::npos)
        << "the game was started";
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherBlocked,
                         testing::Values(BlockedCase{"Home", true, false, false},
                                         BlockedCase{"XdgDataHome", false, false, false},
                                         BlockedCase{"HomeFromTheDesktop", true, true, false},
                                         BlockedCase{"XdgDataHomeFromTheDesktop", false, true, false},
                                         BlockedCase{"HomeInATerminal", true, true, true},
                                         BlockedCase{"FromTheDesktopInTheCLocale", false, true, false, "C"}),
                         [](const testing::TestParamInfo<BlockedCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
