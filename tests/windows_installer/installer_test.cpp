// The Windows setup program run under Wine, each test in a fresh prefix: a
// silent install puts the game, its Start-menu entry and its entry in the
// installed-programs list in place; that entry starts the game, whose table
// lands in the player's own %APPDATA%; upgrades and the uninstaller leave that
// table byte for byte; an older version does not silently replace a newer one;
// no install goes into a player's data folder, and no uninstall leaves the
// program of a running game behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "expected.h"
#include "harness.h"
#include "icon_file.h"
#include "prefix.h"
#include "shortcut.h"
#include "window.h"

namespace {

namespace fs = std::filesystem;
using Millis = std::chrono::milliseconds;

// Where an install for all users puts things (64-bit Program Files).
const std::string kFolder = "C:\\Program Files\\Tiro ao Balao";
const std::string kProgram = kFolder + "\\tiro-ao-balao.exe";
const std::string kUninstaller = kFolder + "\\Desinstalar.exe";
const std::string kShortcutName = "Tiro ao Balão.lnk";
const std::string kStartMenuEntry =
    "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\" + kShortcutName;
const std::string kEntryKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TiroAoBalao";
const std::string kTableName = "Register_File.dat";
const std::string kReadme = "LEIA-ME.txt";
// What Quit leaves as the exit code: a newer version stays installed; the
// folder asked for is a player's data folder, or holds or lies in one; the
// game is running.
constexpr int kNewerInstalled = 2;
constexpr int kPlayersFolder = 3;
constexpr int kGameRunning = 4;

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file under `folder`, by its path relative to it, with its bytes.
std::map<std::string, std::string> files_under(const fs::path& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = read_file(entry.path());
    }
    return files;
}

std::vector<std::string> named_under(const fs::path& folder, const std::string& name) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename() == name) found.push_back(entry.path().string());
    }
    return found;
}

// A program's icon resource holds the pictures of the .ico file as they are.
testing::AssertionResult carries_the_icon(const std::string& program) {
    const std::string bytes = read_file(program);
    const std::vector<IconImage> pictures = read_icon_file(GAME_ICON);
    if (pictures.empty()) return testing::AssertionFailure() << "no pictures in " << GAME_ICON;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string picture(pictures[i].bytes.begin(), pictures[i].bytes.end());
        if (bytes.find(picture) == std::string::npos) {
            return testing::AssertionFailure() << program << " lacks picture " << i << " of " << GAME_ICON;
        }
    }
    return testing::AssertionSuccess();
}

// The setup program's pictures, as the game's asset generator made them.
const std::string kWelcomePicture = SETUP_PICTURES "/setup-welcome.bmp";
const std::string kHeaderPicture = SETUP_PICTURES "/setup-header.bmp";

// The files an NSIS program carries for its pages, which 7-Zip lists and
// takes out of it: the pictures are the generator's, byte for byte.
testing::AssertionResult carries_the_pictures(const std::string& program, const std::string& scratch) {
    for (const auto& [stored, made] : {std::pair<std::string, std::string>{"modern-wizard.bmp", kWelcomePicture},
                                       {"modern-header.bmp", kHeaderPicture}}) {
        const std::string out = scratch + "/" + stored;
        const e2e::ExitStatus taken =
            e2e::run(e2e::Command({"7zz", "e", "-y", "-o" + scratch, program, "$PLUGINSDIR/" + stored}, {}, "",
                                  scratch + "/7zz.log"),
                     Millis(60000));
        if (!taken.finished || taken.code != 0 || !fs::exists(out))
            return testing::AssertionFailure() << program << " holds no " << stored;
        if (read_file(out) != read_file(made))
            return testing::AssertionFailure() << program << "'s " << stored << " is not " << made;
        fs::remove(out);
    }
    return testing::AssertionSuccess();
}

// A 24-bit uncompressed BMP's pixels, for finding the picture on the screen.
e2e::Image bmp_picture(const std::string& file) {
    const std::string bmp = read_file(file);
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bmp.at(at + i));
        return v;
    };
    e2e::Image picture;
    picture.width = static_cast<int>(u32(18));
    picture.height = static_cast<int>(u32(22));
    const std::size_t row = (static_cast<std::size_t>(picture.width) * 3 + 3) / 4 * 4;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t at = u32(10) + (picture.height - 1 - y) * row + 3 * static_cast<std::size_t>(x);
            picture.pixels.push_back({static_cast<std::uint8_t>(bmp.at(at + 2)),
                                      static_cast<std::uint8_t>(bmp.at(at + 1)),
                                      static_cast<std::uint8_t>(bmp.at(at))});
        }
    }
    return picture;
}

// Whether `picture` is shown whole, pixel for pixel, somewhere in `image`.
bool shows(const e2e::Image& image, const e2e::Image& picture) {
    for (int top = 0; top + picture.height <= image.height; ++top) {
        for (int left = 0; left + picture.width <= image.width; ++left) {
            bool same = true;
            for (int y = 0; y < picture.height && same; ++y) {
                for (int x = 0; x < picture.width && same; ++x)
                    same = image.at(left + x, top + y) == picture.at(x, y);
            }
            if (same) return true;
        }
    }
    return false;
}

// The game's window, as Wine names it.
const char kWindowClass[] = "tiro-ao-balao.exe";

// A player's own table, unlike the fresh one any version ships.
const std::string kPlayersTable =
    "Joao......9120\r\nMaria.....8800\r\nAna.......7300\r\nPedro.....6010\r\nLuiza.....5000\r\n"
    "Caio......4200\r\nBia.......3100\r\nTeo.......2050\r\nRui.......1000\r\nEva.......500\r\n";

class Installer : public testing::Test {
protected:
    void SetUp() override {
        if (*SKIP_REASON) GTEST_SKIP() << SKIP_REASON;
        const std::string missing = wine::missing_tools();
        if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing << " (Debian packages wine, xvfb)";
        if (e2e::run(e2e::Command({"sh", "-c", "command -v 7zz"})).code != 0)
            GTEST_SKIP() << "not installed: 7zz (Debian package 7zip)";
        prefix_ = std::make_unique<wine::Prefix>();
    }

    void TearDown() override {
        if (HasFailure() && prefix_)
            std::cerr << "Wine's output, last part:\n" << prefix_->tail_of_log() << "\n";
    }

    std::string at(const std::string& windowsPath) const { return prefix_->unix_path(windowsPath); }

    testing::AssertionResult installs(const char* setup, int expected = 0) {
        const e2e::ExitStatus result = prefix_->run({setup, "/S"}, Millis(120000));
        if (!result.finished) return testing::AssertionFailure() << setup << " /S still ran after 120 s";
        if (result.code != expected) {
            return testing::AssertionFailure()
                   << setup << " /S exited with " << result.code << ", not " << expected;
        }
        return testing::AssertionSuccess();
    }

    // The game folder as installed is the staged one, plus the uninstaller,
    // with a LEIA-ME.txt of its own.
    testing::AssertionResult holds_the_game() const {
        auto installed = files_under(at(kFolder));
        if (!installed.erase("Desinstalar.exe"))
            return testing::AssertionFailure() << "no uninstaller in " << kFolder;
        if (!installed.erase(kReadme)) return testing::AssertionFailure() << "no " << kReadme << " in " << kFolder;
        auto staged = files_under(GAME_DIR);
        staged.erase(kReadme);
        if (staged.empty()) return testing::AssertionFailure() << "nothing staged in " << GAME_DIR;
        for (const auto& [name, bytes] : staged) {
            const auto found = installed.find(name);
            if (found == installed.end()) return testing::AssertionFailure() << name << " is not installed";
            if (found->second != bytes)
                return testing::AssertionFailure() << name << " differs from the staged file";
        }
        for (const auto& [name, bytes] : installed) {
            if (!staged.count(name))
                return testing::AssertionFailure() << name << " is installed but not staged";
        }
        return testing::AssertionSuccess();
    }

    // The installed game's LEIA-ME.txt tells how to start, update and
    // uninstall it, not how to unpack the zip; UTF-8 with its mark and CR LF,
    // as the zip's.
    void expect_installed_readme() const {
        const std::string readme = read_file(at(kFolder + "\\" + kReadme));
        EXPECT_EQ(readme.substr(0, 3), "\xEF\xBB\xBF");
        for (std::size_t i = readme.find('\n'); i != std::string::npos; i = readme.find('\n', i + 1)) {
            ASSERT_TRUE(i > 0 && readme[i - 1] == '\r') << "a bare line feed at byte " << i;
        }
        for (const char* part :
             {"Tiro ao Balão " CURRENT_VERSION " para Windows\r\n", "Abra Tiro ao Balão no menu Iniciar",
              "\r\nAtualizar\r\n", "\r\nDesinstalar\r\n", "ou abra Desinstalar.exe nesta\r\npasta.",
              "%APPDATA%\\TiroAoBalao\\docs\\Register_File.dat"}) {
            EXPECT_NE(readme.find(part), std::string::npos) << "no \"" << part << "\" in\n" << readme;
        }
        for (const char* zipOnly : {".zip", "Descompacte", "instalar nada"}) {
            EXPECT_EQ(readme.find(zipOnly), std::string::npos) << zipOnly;
        }
    }

    std::string version_installed() const {
        const auto entry = prefix_->registry(kEntryKey);
        const auto found = entry.find("DisplayVersion");
        return found == entry.end() ? "" : found->second;
    }

    // Starts the game as the Start menu does: the shortcut's target, in its
    // working folder. Waits for the menu and for the table the first start
    // copies into the player's folder; returns its path, with the game ended
    // ("" on failure).
    std::string play_until_table_appears() {
        // Wine's session started without a display (by an install) would
        // have none for the game.
        prefix_->end_programs();
        e2e::Display display(prefix_->root());
        const shortcut::Link link = shortcut::read(at(kStartMenuEntry));
        prefix_->start({link.target}, display.name(), at(link.workingDirectory));
        EXPECT_NE(display.waitForGameWindow(kWindowClass, Millis(60000)), 0u)
            << "no 800 x 600 window from the Start-menu entry";
        EXPECT_FALSE(display
                         .waitForScreen(
                             kWindowClass,
                             [](const e2e::Image& image) { return box_entry(image) == expected::NEW_GAME; },
                             Millis(30000))
                         .empty())
            << "no menu with the box at New game";
        if (testing::Test::HasFailure()) return "";
        std::vector<std::string> tables;
        const auto deadline = std::chrono::steady_clock::now() + Millis(20000);
        while ((tables = named_under(prefix_->roaming(), kTableName)).empty() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(Millis(100));
        }
        prefix_->end_programs();
        EXPECT_EQ(tables.size(), 1u) << "tables in the player's own " << prefix_->roaming() << ": "
                                     << testing::PrintToString(tables);
        return tables.size() == 1 ? tables[0] : "";
    }

    // The entry's quiet uninstall command, run as Windows would: it returns
    // at once and finishes from a copy of itself, so the files are waited for.
    void uninstall_silently() {
        const std::string command = prefix_->registry(kEntryKey)["QuietUninstallString"];
        const std::string quoted = "\"" + kUninstaller + "\"";
        ASSERT_EQ(command, quoted + " /S");
        const e2e::ExitStatus result = prefix_->run({kUninstaller, "/S"}, Millis(60000));
        ASSERT_TRUE(result.finished) << "the uninstaller still ran after 60 s";
        ASSERT_EQ(result.code, 0);
        const auto deadline = std::chrono::steady_clock::now() + Millis(30000);
        while (fs::exists(at(kFolder)) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(Millis(100));
        }
        ASSERT_FALSE(fs::exists(at(kFolder)))
            << "still there 30 s after the uninstaller: "
            << testing::PrintToString(files_under(at(kFolder)).size()) << " files";
    }

    std::unique_ptr<wine::Prefix> prefix_;
};

TEST_F(Installer, SilentInstallPutsTheGameItsStartMenuEntryAndItsInstalledProgramsEntryInPlace) {
    ASSERT_TRUE(installs(CURRENT_SETUP));
    EXPECT_TRUE(holds_the_game());
    expect_installed_readme();
    EXPECT_TRUE(carries_the_pictures(CURRENT_SETUP, prefix_->root()));
    EXPECT_TRUE(carries_the_pictures(at(kUninstaller), prefix_->root()));
    EXPECT_TRUE(carries_the_icon(CURRENT_SETUP));
    EXPECT_TRUE(carries_the_icon(at(kUninstaller)));

    const shortcut::Link link = shortcut::read(at(kStartMenuEntry));
    EXPECT_EQ(link.target, kProgram);
    EXPECT_EQ(link.workingDirectory, kFolder);
    EXPECT_EQ(link.arguments, "");
    EXPECT_EQ(link.iconLocation, kProgram);
    // The desktop shortcut is only made when the finish page's box is ticked.
    EXPECT_EQ(named_under(prefix_->drive_c(), kShortcutName), std::vector<std::string>{at(kStartMenuEntry)});

    auto entry = prefix_->registry(kEntryKey);
    // Kilobytes of everything installed, each file rounded its own way.
    const auto installed = files_under(at(kFolder));
    std::size_t bytes = 0;
    for (const auto& [name, content] : installed) bytes += content.size();
    const long reported = std::stol(entry["EstimatedSize"].substr(std::string("dword:").size()), nullptr, 16);
    EXPECT_GE(reported, static_cast<long>(bytes / 1024) - 1);
    EXPECT_LE(reported, static_cast<long>(bytes / 1024 + installed.size()));
    entry.erase("EstimatedSize");
    const std::map<std::string, std::string> expected{
        {"DisplayName", "Tiro ao Balão"},
        {"DisplayVersion", CURRENT_VERSION},
        {"Publisher", "Desenvolvedores do Tiro ao Balão"},
        {"DisplayIcon", kProgram + ",0"},
        {"InstallLocation", kFolder},
        {"UninstallString", "\"" + kUninstaller + "\""},
        {"QuietUninstallString", "\"" + kUninstaller + "\" /S"},
        {"NoModify", "dword:00000001"},
        {"NoRepair", "dword:00000001"},
    };
    EXPECT_EQ(entry, expected);
}

// A player's install, page by page: the welcome page shows the game's tall
// picture, the next pages its header picture, and the finish page, the tall
// one again, offers to play at once, ticked: Concluir starts the game (through
// the shell, as the Start-menu entry does) up to its menu.
TEST_F(Installer, PagesShowTheGamesPicturesAndTheFinishPageStartsTheGame) {
    const e2e::Image welcome = bmp_picture(kWelcomePicture), header = bmp_picture(kHeaderPicture);
    ASSERT_EQ(welcome.width, 164);
    ASSERT_EQ(welcome.height, 314);
    ASSERT_EQ(header.width, 150);
    ASSERT_EQ(header.height, 57);
    e2e::Display display(prefix_->root());
    prefix_->start({CURRENT_SETUP}, display.name(), "");
    // The setup program's page: Wine's other windows of the program (its
    // input method's) are 1 x 1.
    const auto setup = [&] {
        return display
            .find([](const e2e::Display::Window& w) {
                return w.className == "current-setup.exe" && w.width > 1 && w.height > 1;
            })
            .id;
    };
    const auto showing = [](const e2e::Image& picture) {
        return [&picture](const e2e::Image& page) { return shows(page, picture); };
    };
    ASSERT_FALSE(display.waitForPicture(setup, showing(welcome), Millis(60000)).empty())
        << "no welcome page with its picture";

    // Próximo, Eu Concordo, Instalar: each page waited for, since a key
    // pressed while one page gives way to the next could be lost.
    e2e::Image before;
    const auto another_page_with_header = [&](const e2e::Image& page) {
        return page.pixels != before.pixels && shows(page, header);
    };
    for (const char* page : {"the licence", "the folder"}) {
        before = display.capture(setup());
        display.press(setup(), XK_Return);
        ASSERT_FALSE(display.waitForPicture(setup, another_page_with_header, Millis(30000)).empty())
            << page << " page without the header picture";
        std::this_thread::sleep_for(Millis(500));  // drawn whole
    }
    display.press(setup(), XK_Return);
    ASSERT_FALSE(display.waitForPicture(setup, showing(welcome), Millis(120000)).empty())
        << "no finish page with the picture after the install";
    EXPECT_TRUE(holds_the_game());

    display.press(setup(), XK_Return);
    EXPECT_NE(display.waitForGameWindow(kWindowClass, Millis(60000)), 0u) << "no game window from the finish page";
    EXPECT_FALSE(display
                     .waitForScreen(
                         kWindowClass, [](const e2e::Image& image) { return box_entry(image) == expected::NEW_GAME; },
                         Millis(30000))
                     .empty())
        << "no menu with the box at New game";
}

TEST_F(Installer, StartMenuEntryStartsTheGameWhoseTableIsThePlayersOwn) {
    ASSERT_TRUE(installs(CURRENT_SETUP));
    const std::string table = play_until_table_appears();
    ASSERT_FALSE(table.empty());
    // The fresh table, copied with Windows' line ends; the one in the
    // program's folder stays as shipped.
    const std::string fresh = read_file(fs::path(GAME_DIR) / "docs" / kTableName);
    std::string crlf;
    for (char c : fresh) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(read_file(table), crlf);
    EXPECT_EQ(read_file(at(kFolder + "\\docs\\" + kTableName)), fresh);
    EXPECT_EQ(named_under(at(kFolder), kTableName).size(), 1u);
}

TEST_F(Installer, UpgradesAndTheUninstallerLeaveThePlayersTableByteForByte) {
    ASSERT_TRUE(installs(OLDER_SETUP));
    ASSERT_TRUE(fs::exists(at(kFolder + "\\" + OLDER_EXTRA)));
    ASSERT_EQ(version_installed(), OLDER_VERSION);
    const std::string table = play_until_table_appears();
    ASSERT_FALSE(table.empty());
    { std::ofstream(table, std::ios::binary) << kPlayersTable; }
    const auto players = files_under(prefix_->roaming());

    // A newer version, then the same again: each in place of what was there.
    for (const char* step : {"the newer version", "the same version again"}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(installs(CURRENT_SETUP));
        EXPECT_TRUE(holds_the_game());
        EXPECT_EQ(version_installed(), CURRENT_VERSION);
        EXPECT_EQ(shortcut::read(at(kStartMenuEntry)).target, kProgram);
        EXPECT_EQ(read_file(table), kPlayersTable);
        EXPECT_EQ(files_under(prefix_->roaming()), players);
    }

    uninstall_silently();
    EXPECT_FALSE(fs::exists(at(kStartMenuEntry)));
    EXPECT_TRUE(named_under(prefix_->drive_c(), kShortcutName).empty());
    EXPECT_TRUE(prefix_->registry(kEntryKey).empty()) << "the installed-programs entry is still there";
    EXPECT_EQ(read_file(table), kPlayersTable);
    EXPECT_EQ(files_under(prefix_->roaming()), players);
}

// /D= naming the player's own data folder, a folder in it, or the folder
// that holds it: refused with nothing changed, the player's table as it was.
TEST_F(Installer, NoInstallGoesIntoAPlayersDataFolder) {
    const std::string profile = fs::path(prefix_->roaming()).parent_path().parent_path().filename().string();
    const std::string roaming = "C:\\users\\" + profile + "\\AppData\\Roaming";
    const std::string table = prefix_->roaming() + "/TiroAoBalao/docs/" + kTableName;
    fs::create_directories(fs::path(table).parent_path());
    { std::ofstream(table, std::ios::binary) << kPlayersTable; }
    const auto players = files_under(prefix_->roaming());
    for (const std::string& folder : {roaming + "\\TiroAoBalao", roaming + "\\TIROAOBALAO\\Jogo", roaming}) {
        SCOPED_TRACE(folder);
        const e2e::ExitStatus result = prefix_->run({CURRENT_SETUP, "/S", "/D=" + folder}, Millis(120000));
        EXPECT_TRUE(result.finished && result.code == kPlayersFolder) << result;
        EXPECT_EQ(read_file(table), kPlayersTable);
        EXPECT_EQ(files_under(prefix_->roaming()), players);
        EXPECT_TRUE(prefix_->registry(kEntryKey).empty()) << "an installed-programs entry was made";
    }
    // A folder merely named like it, elsewhere, is anybody's.
    EXPECT_TRUE(installs(CURRENT_SETUP));
}

// Uninstalling while the game runs would leave its program behind for good:
// silently, the uninstaller ends with nothing changed; once the game is
// closed, it removes the game.
TEST_F(Installer, TheUninstallerChangesNothingWhileTheGameRuns) {
    ASSERT_TRUE(installs(CURRENT_SETUP));
    prefix_->end_programs();
    e2e::Display display(prefix_->root());
    const shortcut::Link link = shortcut::read(at(kStartMenuEntry));
    prefix_->start({link.target}, display.name(), at(link.workingDirectory));
    ASSERT_NE(display.waitForGameWindow(kWindowClass, Millis(60000)), 0u) << "the game did not start";
    // Run in place (_?=, which must stand unquoted at the end), the uninstaller
    // waits for itself and says how it ended; run as the entry's command, it
    // hands over to a copy of itself at once, which ends the same way.
    const e2e::ExitStatus refused =
        prefix_->run({RUN_COMMAND, "\"" + kUninstaller + "\" /S _?=" + kFolder}, Millis(60000));
    EXPECT_TRUE(refused.finished && refused.code == kGameRunning) << refused;
    EXPECT_TRUE(holds_the_game());
    EXPECT_TRUE(fs::exists(at(kStartMenuEntry)));
    EXPECT_EQ(version_installed(), CURRENT_VERSION);
    prefix_->end_programs();
    uninstall_silently();
}

TEST_F(Installer, OlderVersionDoesNotSilentlyReplaceANewerOne) {
    ASSERT_TRUE(installs(CURRENT_SETUP));
    EXPECT_TRUE(installs(OLDER_SETUP, kNewerInstalled));
    EXPECT_TRUE(holds_the_game());
    EXPECT_EQ(version_installed(), CURRENT_VERSION);
    EXPECT_FALSE(fs::exists(at(kFolder + "\\" + OLDER_EXTRA)));
}

}  // namespace
