// The Windows program from its zip under Wine, in a private X server, driven
// through its X window like the Linux game. Every test has a Wine prefix of
// its own and starts the program from a folder that is neither the game's nor
// the table's. Nothing shortens the waits of a Windows program, so a whole
// game runs at its real pace (about 50 s): the long tests run side by side.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "field_reader.h"
#include "harness.h"
#include "headless.h"
#include "icon_file.h"
#include "records_screens.h"
#include "shell/catalogue.h"
#include "shown_picture.h"
#include "tables.h"
#include "text_files.h"
#include "window.h"
#include "wine_game.h"

namespace {

namespace fs = std::filesystem;
using e2e::Millis;

// Generous for a machine busy with the rest of the suite, where Wine is slow
// to start and the screens are slow to draw; a wait still ends.
const Millis kStart(60000);   // Wine's first start in a fresh prefix
const Millis kLosing(90000);  // five balloons rising past the top (some 20 s), then the points screen
const Millis kTable(90000);   // ten rows drawn at 200 ms a character (20 s)

// The image of the program's icon at size x size, as 0xAARRGGBB.
std::vector<std::uint32_t> windows_icon_pixels(int size) {
    for (const IconImage& image : read_icon_file(WINDOWS_ICON)) {
        if (image.width == size) return image.argb();
    }
    return {};
}

// Pixels that differ between two captures of the window, and the first of them.
std::string differences(const e2e::Image& a, const e2e::Image& b) {
    if (a.empty() || b.empty()) return "no picture";
    int count = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.at(x, y) != b.at(x, y) && count++ == 0) firstX = x, firstY = y;
        }
    }
    if (count == 0) return "";
    std::ostringstream text;
    text << count << " pixels differ, the first at (" << firstX << ", " << firstY
         << "): " << a.at(firstX, firstY) << " against " << b.at(firstX, firstY);
    return text.str();
}

class WindowsGame : public testing::Test {
protected:
    WindowsGame() {
        start_headless_allegro();  // the pictures and the font are read through the library
        char pattern[] = "/tmp/tiro-elsewhere-XXXXXX";
        if (mkdtemp(pattern)) elsewhere = pattern;
    }
    ~WindowsGame() override {
        game.reset();
        std::error_code ignored;
        fs::remove_all(elsewhere, ignored);
    }

    // The program of the unpacked zip (under `parent`, when given), up to its window.
    void start(const std::string& parent = "") {
        ASSERT_FALSE(elsewhere.empty());
        zip = std::make_unique<wine::Unpacked>(parent);
        for (const std::string& removed : removals) zip->dir().remove(zip->relative(removed));
        e2e::Options options = wine::options(prefix, zip->program(), elsewhere);
        options.keyboardLayout = keyboardLayout;
        for (const auto& variable : environment) options.env.push_back(variable);
        game = std::make_unique<e2e::Session>(zip->dir(), options);
    }

    // The program's window; when it does not come, what each of the program's
    // threads was doing is kept beside the session's logs.
    testing::AssertionResult window_shown() {
        if (game->waitForWindow(kStart)) return testing::AssertionSuccess();
        fs::create_directories(game->failureFolder());
        const std::string kept = game->failureFolder() + "/backtraces.txt";
        wine::keep_backtraces(prefix, kept);
        return testing::AssertionFailure()
               << "no window after " << kStart.count() << " ms; the threads of the "
               << "prefix's programs are kept in " << kept;
    }

    void expect_messages(const std::vector<Message>& expected) {
        std::vector<std::string> texts;
        for (Message m : expected) texts.push_back(message_text(m));
        EXPECT_TRUE(game->awaitThat(
            std::to_string(expected.size()) + " message boxes",
            [&] { return wine::messages(*game).size() >= expected.size(); }, kStart));
        EXPECT_EQ(wine::messages(*game), texts);
    }

    // Waits for the message box, then clicks its button until it has gone.
    void answer_message() {
        ASSERT_TRUE(game->awaitThat(
            "a message box", [&] { return wine::message_open(*game); }, Millis(10000)));
        EXPECT_TRUE(game->awaitThat(
            "the message box answered",
            [&] {
                wine::answer_message(*game);
                return !wine::message_open(*game);
            },
            Millis(10000)));
    }

    // From the menu with the box on New game: Exit, and the program ends with 0.
    void exit_from_menu() {
        ASSERT_TRUE(game->pressUntil(
            XK_Down, [&] { return box_entry(game->capture()) == expected::EXIT; }, Millis(10000)))
            << "the box did not move to Exit";
        game->tap(XK_Return);
        const e2e::ExitStatus status = game->waitForExit(Millis(20000));
        EXPECT_TRUE(status.finished && !status.signaled && status.code == 0) << status;
    }

    wine::Prefix prefix;                // outlives the session that runs in it
    std::vector<std::string> removals;  // files of the game folder removed before the start
    std::string keyboardLayout;         // the X server's, when not its own
    std::vector<std::pair<std::string, std::string>> environment;  // Wine's, beside the prefix's
    std::string elsewhere;              // the working folder
    std::unique_ptr<wine::Unpacked> zip;
    std::unique_ptr<e2e::Session> game;
};

// ---------------------------------------------------------------- the first start

struct Profile {
    const char* what;
    const char* profile;  // null: Wine's own, named after the Unix user
    const char* parent;   // the folder the zip is unpacked into ("": straight into the test's folder)
};
void PrintTo(const Profile& p, std::ostream* out) { *out << p.what; }

class WindowsFirstStart : public WindowsGame, public testing::WithParamInterface<Profile> {};

TEST_P(WindowsFirstStart, TheMenuAsOnLinuxTheFreshTableCopiedAndExitEndsWithZero) {
    if (GetParam().profile) {
        prefix.move_roaming_folder(GetParam().profile);
    }
    ASSERT_FALSE(fs::exists(wine::table(prefix)));
    const e2e::Image reference = linux_menu();
    ASSERT_FALSE(reference.empty()) << "the Linux game showed no menu";

    ASSERT_NO_FATAL_FAILURE(start(GetParam().parent));
    ASSERT_TRUE(window_shown());
    std::string difference = "no picture";
    EXPECT_TRUE(game->awaitScreen(
        "the menu drawn as on Linux",
        [&](const e2e::Image& i) { return (difference = differences(i, reference)).empty(); }, Millis(10000)))
        << difference;

    // The first start gave this user the fresh table of the program's docs
    // folder, its lines ended as Windows ends them.
    EXPECT_EQ(file_bytes(wine::table(prefix)), with_crlf(file_bytes(zip->file("docs/Register_File.dat"))));
    EXPECT_TRUE(fs::is_regular_file(wine::table(prefix))) << wine::table(prefix);

    // The window carries the game's own icon, as the 32 x 32 image of the
    // program's icon resource (the icon file the native generator made).
    const std::vector<std::uint32_t> icon = wine::window_icon(*game, 32);
    EXPECT_EQ(icon, windows_icon_pixels(32));

    exit_from_menu();
    EXPECT_TRUE(wine::messages(*game).empty()) << testing::PrintToString(wine::messages(*game));
}

INSTANTIATE_TEST_SUITE_P(Profiles, WindowsFirstStart,
                         testing::Values(Profile{"WinesOwnProfile", nullptr, ""},
                                         Profile{"NonAsciiProfileAndGameFolder", "João", "Jogos do João"}),
                         [](const auto& info) { return std::string(info.param.what); });

// An existing table is the player's: a start never replaces it.
TEST_F(WindowsGame, AStartKeepsTheTableThePlayerHas) {
    wine::write_table(prefix, tables::kLow);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(window_shown());
    ASSERT_TRUE(records::menu_shown(*game));
    EXPECT_EQ(file_bytes(wine::table(prefix)), tables::kLow);
    exit_from_menu();
}

TEST_F(WindowsGame, AMissingPictureShowsItsMessageAndEndsWithOne) {
    removals = {"images/mira.bmp"};
    ASSERT_NO_FATAL_FAILURE(start());
    expect_messages({MSG_CROSSHAIR});
    answer_message();
    const e2e::ExitStatus status = game->waitForExit(Millis(20000));
    EXPECT_TRUE(status.finished && !status.signaled && status.code == 1) << status;
}

// ---------------------------------------------------------------- a whole game with a record

struct Record {
    const char* what;
    const char* profile;  // null: Wine's own
    bool readOnly;        // the table marked read-only
    // The name's keys, on the X keyboard layout given ("": the server's US
    // one), and the name they type, in the game's Latin-1 bytes.
    std::vector<KeySym> keys = {XK_t, XK_i, XK_r, XK_o};
    const char* layout = "";
    const char* name = "tiro";
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.what; }

class WindowsRecord : public WindowsGame, public testing::WithParamInterface<Record> {};

// A game lost without a shot, the points screen, a name typed and the table
// with the new row, from a table in Linux's form (LF line ends) whose lowest
// score is below 0: kept in CR LF form in a profile whose path is not ASCII,
// and refused, with the message, when the table is marked read-only. (Wine's
// own profile keeps the fresh table at the first start, above.) On a
// Brazilian keyboard, its own letter (the c with a cedilla) is kept and shown
// as on Linux; Wine tells the Brazilian keys apart only in a locale of a
// single-byte character set.
TEST_P(WindowsRecord, ALostGameEntersTheTable) {
    const Record& c = GetParam();
    if (c.profile) {
        prefix.move_roaming_folder(c.profile);
    }
    wine::write_table(prefix, tables::kLow);
    if (c.readOnly) {
        ASSERT_EQ(chmod(wine::table(prefix).c_str(), 0444), 0);
    }
    if (*c.layout) {
        keyboardLayout = c.layout;
        environment = {{"LOCPATH", TIRO_TEST_LOCALES}, {"LC_ALL", "pt_BR.ISO-8859-1"}};
    }

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(window_shown());
    ASSERT_TRUE(records::menu_shown(*game));
    ASSERT_TRUE(records::start_unplayed_game(*game));
    ASSERT_TRUE(game->awaitScreen("the points screen after the lost game", records::points_shown, kLosing));
    game->tap(XK_Return);
    const ShownPicture entry(zip->dir(), zip->relative("images/WriteName.bmp"));
    ASSERT_TRUE(game->awaitScreen("the name entry",
                                  [&](const e2e::Image& i) { return entry.at(i, 0, 0, 320, 345); }));
    for (KeySym key : c.keys) game->tap(key);
    const std::string name = c.name, padded = name + std::string(10 - name.size(), '.');
    ASSERT_TRUE(game->awaitScreen("the echo of the name typed", [&](const e2e::Image& i) {
        return records::echo(i, static_cast<int>(name.size()) + 1) == name + " ";
    }));
    game->tap(XK_Return);
    if (c.readOnly) {
        expect_messages({MSG_RECORD_NOT_SAVED});
        answer_message();
    }

    const e2e::Seen table = game->awaitScreen("the table after the name", records::table_shown, kTable);
    ASSERT_TRUE(table);
    EXPECT_EQ(records::row(table.image, 200, records::kGrey), "MARIA.....|............300 ");
    EXPECT_EQ(records::row(table.image, 360, records::kGrey), "TETE......|............20  ");
    EXPECT_EQ(records::row(table.image, 380, records::kYellow), padded + "|............0   ");
    const std::string kept =
        "MARIA.....300\nJOAO......250\nANA.......200\nPEDRO.....160\nJULIA.....120\n"
        "LUCAS.....90\nBIA.......60\nRAFA......40\nTETE......20\n" +
        padded + "0\n";
    EXPECT_EQ(file_bytes(wine::table(prefix)), c.readOnly ? std::string(tables::kLow) : with_crlf(kept));

    game->tap(XK_Return);
    ASSERT_TRUE(records::menu_shown(*game));
    exit_from_menu();
    if (!c.readOnly) {
        EXPECT_TRUE(wine::messages(*game).empty()) << testing::PrintToString(wine::messages(*game));
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, WindowsRecord,
                         testing::Values(Record{"InANonAsciiProfile", "João", false},
                                         Record{"ReadOnlyTableStaysAsItWas", nullptr, true},
                                         Record{"ABrazilianKeyboardsOwnLetter",
                                                nullptr,
                                                false,
                                                {XK_c, XK_o, XK_n, XK_c, XK_e, XK_i, XK_ccedilla, XK_o},
                                                "br",
                                                "concei\xe7o"}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
