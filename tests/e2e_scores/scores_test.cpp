// The score screens in a private X server, driven as a person would: a lost
// game, the points screen, a name typed into the table, Records from the menu,
// and every message of the score screens with the game going on after it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "expected.h"
#include "harness.h"
#include "headless.h"
#include "records_screens.h"
#include "shell/catalogue.h"
#include "shown_picture.h"
#include "tables.h"
#include "window.h"

namespace {

using e2e::Millis;
using Clock = std::chrono::steady_clock;

using expected::GREY;
using expected::ROW_NAME_X;
using expected::row_y;
using expected::YELLOW;
using records::kFile;
using records::kLosing;
using records::notice_shown;
using records::points_shown;
using records::row;
using records::table_shown;
using tables::kLow;

// The menu with the box at `entry` and no other.
auto box_at(int entry) {
    return [entry](const e2e::Image& i) { return box_entry(i) == entry; };
}

class Scores : public ::testing::Test {
protected:
    Scores() { start_headless_allegro(); }  // the font and pictures are read through the library

    // Starts the game with the screens' long waits scaled by `restScale`, up
    // to its menu; on the X keyboard layout given, if any.
    void start(double restScale, const std::string& keyboardLayout = "") {
        e2e::Options options;
        options.restScale = restScale;
        options.keyboardLayout = keyboardLayout;
        game = std::make_unique<e2e::Session>(dir, options);
        ASSERT_TRUE(game->waitForWindow());
        ASSERT_TRUE(menu_at(expected::NEW_GAME));
    }

    e2e::Seen menu_at(int entry, Millis timeout = Millis(5000)) {
        return game->awaitScreen("the menu with the box at entry " + std::to_string(entry), box_at(entry),
                                 timeout);
    }

    // New game, and nobody shoots: five balloons rise past the top.
    void lose_a_game() { ASSERT_TRUE(records::start_unplayed_game(*game)); }

    void select_records() {
        ASSERT_TRUE(game->pressUntil(XK_Down, [&] { return box_at(expected::RECORDS)(game->capture()); }))
            << "the box did not move to Records";
    }

    // Waits until the game has shown `count` messages; they are returned.
    std::vector<std::string> messages(std::size_t count, Millis timeout) {
        EXPECT_TRUE(game->awaitThat(
            std::to_string(count) + " message boxes", [&] { return game->messages().size() >= count; },
            timeout));
        return game->messages();
    }

    // The menu comes back and stays, acting on no Enter left held.
    void expect_menu_stays(int entry) {
        ASSERT_TRUE(menu_at(entry)) << "the menu did not come back";
        // Proves that the menu does not act: many passes, and the box has not moved.
        std::this_thread::sleep_for(Millis(700));
        EXPECT_TRUE(box_at(entry)(game->capture())) << "the menu acted on the Enter that ended the screen";
    }

    // Exit from the menu: the game went on normally.
    void expect_clean_exit() {
        ASSERT_TRUE(game->pressUntil(XK_Down, [&] { return box_at(expected::EXIT)(game->capture()); }))
            << "the box did not move to Exit";
        game->tap(XK_Return);
        const e2e::ExitStatus status = game->waitForExit();
        EXPECT_TRUE(status.finished && !status.signaled && status.code == 0) << status;
    }

    e2e::GameDir dir;
    std::unique_ptr<e2e::Session> game;
};

TEST_F(Scores, LostGameNameTypedAndShownInYellow) {
    dir.write(kFile, kLow);
    start(0.05);
    ASSERT_NO_FATAL_FAILURE(lose_a_game());
    const e2e::Seen seenPoints =
        game->awaitScreen("the points screen after the lost game", points_shown, kLosing);
    ASSERT_TRUE(seenPoints);
    const e2e::Image& points = seenPoints.image;
    e2e::saveScreenshot(points, "points");
    EXPECT_TRUE(ShownPicture(dir, "images/points_number_0.bmp").at(points, expected::DIGIT_AT[0].x,
                                                                    expected::DIGIT_AT[0].y))
        << "the score 0";

    game->tap(XK_Return);
    const ShownPicture entry(dir, "images/WriteName.bmp");
    auto entry_shown = [&](const e2e::Image& i) { return entry.at(i, 0, 0, 320, 345); };
    ASSERT_TRUE(game->awaitScreen("the name entry", entry_shown));
    // Proves that the entry does not end: it is still there a while later.
    std::this_thread::sleep_for(Millis(300));
    ASSERT_TRUE(entry_shown(game->capture())) << "the Enter of the points screen ended the name entry";

    game->type("tiro");
    const e2e::Seen typed = game->awaitScreen(
        "the echo of the name typed", [](const e2e::Image& i) { return records::echo(i, 5) == "tiro "; });
    ASSERT_TRUE(typed);
    e2e::saveScreenshot(typed.image, "name-entry");

    game->tap(XK_Return);
    const e2e::Seen seenTable = game->awaitScreen("the table after the name", table_shown, Millis(10000));
    ASSERT_TRUE(seenTable);
    const e2e::Image& table = seenTable.image;
    e2e::saveScreenshot(table, "records");
    EXPECT_EQ(row(table, row_y(0), GREY), "MARIA.....|............300 ");
    EXPECT_EQ(row(table, row_y(8), GREY), "TETE......|............20  ");
    EXPECT_EQ(row(table, row_y(9), YELLOW), "tiro......|............0   ");
    EXPECT_FALSE(has_colour(table, ROW_NAME_X, row_y(0), 300, row_y(9) - row_y(0), YELLOW))
        << "only the new row is yellow";
    EXPECT_EQ(dir.read(kFile),
              "MARIA.....300\nJOAO......250\nANA.......200\nPEDRO.....160\nJULIA.....120\n"
              "LUCAS.....90\nBIA.......60\nRAFA......40\nTETE......20\ntiro......0\n");

    game->tap(XK_Return);
    expect_menu_stays(expected::NEW_GAME);  // and no game started by itself
}

// A Brazilian keyboard: the c with a cedilla from its own key, the a with a
// tilde from the dead tilde and then a. Each letter is kept as the game keeps
// every character, one byte of Latin-1, and the echo and the table show them.
TEST_F(Scores, ABrazilianKeyboardTypesANameWithItsOwnLettersAndDeadKeys) {
    dir.write(kFile, kLow);
    start(0.05, "br");
    ASSERT_NO_FATAL_FAILURE(lose_a_game());
    ASSERT_TRUE(records::go_to_name_entry(*game, dir));
    game->type("concei");
    for (KeySym key : {XK_ccedilla, XK_dead_tilde, XK_a, XK_o}) game->tap(key);
    const std::string name = "concei\xe7\xe3o";
    ASSERT_TRUE(game->awaitScreen("the echo of the name typed",
                                  [&](const e2e::Image& i) { return records::echo(i, 10) == name + " "; }));

    game->tap(XK_Return);
    const e2e::Seen seenTable = game->awaitScreen("the table after the name", table_shown, Millis(10000));
    ASSERT_TRUE(seenTable);
    EXPECT_EQ(row(seenTable.image, row_y(9), YELLOW), name + ".|............0   ");
    EXPECT_EQ(dir.read(kFile),
              "MARIA.....300\nJOAO......250\nANA.......200\nPEDRO.....160\nJULIA.....120\n"
              "LUCAS.....90\nBIA.......60\nRAFA......40\nTETE......20\n" +
                  name + ".0\n");
}

TEST_F(Scores, RecordsFromTheMenuShowTheStoredTable) {
    start(0.05);
    const std::string stored = dir.read(kFile);
    select_records();
    game->tap(XK_Return);
    const e2e::Seen seenTable = game->awaitScreen("the stored table", table_shown, Millis(10000));
    ASSERT_TRUE(seenTable);
    const e2e::Image& table = seenTable.image;
    EXPECT_FALSE(has_colour(table, ROW_NAME_X, row_y(0), 300, 8, GREY)) << "row 0 stays empty";
    std::istringstream lines(stored);
    std::string line;
    for (int r = 0; r < 10 && std::getline(lines, line); ++r) {
        const std::string shown = row(table, row_y(r + 1), GREY);
        EXPECT_EQ(shown.substr(0, 10), line.substr(0, 10)) << "row " << r;
        EXPECT_EQ(shown.substr(11, line.size() + 2), "............" + line.substr(10)) << "row " << r;
    }
    EXPECT_FALSE(has_colour(table, 0, 0, expected::WINDOW_WIDTH, expected::WINDOW_HEIGHT, YELLOW));
    game->tap(XK_Return);
    expect_menu_stays(expected::RECORDS);  // still selected, not shown again
}

TEST_F(Scores, AScoreThatDoesNotQualifyAfterMissingDigits) {
    dir.remove("images/points_number_7.bmp");  // the score 0 holds no 7: still message 10
    const std::string stored = dir.read(kFile);
    start(1.0);
    ASSERT_NO_FATAL_FAILURE(lose_a_game());
    EXPECT_EQ(messages(1, kLosing), std::vector<std::string>{message_text(MSG_DIGITS)});
    const e2e::Seen notice =
        game->awaitScreen("the notice after the points screen", notice_shown, Millis(3000));
    ASSERT_TRUE(notice);
    const auto shown = Clock::now();
    EXPECT_TRUE(ShownPicture(dir, "images/recordes.bmp").at(notice.image, 0, 0, 545, 560));
    ASSERT_TRUE(menu_at(expected::NEW_GAME));
    const auto ms = std::chrono::duration_cast<Millis>(Clock::now() - shown).count();
    EXPECT_GE(ms, 600);
    EXPECT_LE(ms, 2000);
    EXPECT_EQ(dir.read(kFile), stored);
    expect_clean_exit();
}

struct LostGameFailure {
    const char* what;
    std::vector<const char*> removed;
    std::vector<Message> shown;
};
void PrintTo(const LostGameFailure& c, std::ostream* out) { *out << c.what; }

class ScoresLostGameFailure : public Scores, public ::testing::WithParamInterface<LostGameFailure> {};

TEST_P(ScoresLostGameFailure, MessagesThenTheMenu) {
    dir.write(kFile, kLow);
    for (const char* file : GetParam().removed) dir.remove(file);
    start(0.05);
    ASSERT_NO_FATAL_FAILURE(lose_a_game());
    std::vector<std::string> expected;
    for (Message m : GetParam().shown) expected.push_back(message_text(m));
    EXPECT_EQ(messages(expected.size(), kLosing), expected);
    expect_menu_stays(expected::NEW_GAME);
    EXPECT_EQ(dir.read(kFile), kLow) << "the table is not updated";
    expect_clean_exit();
}

INSTANTIATE_TEST_SUITE_P(Files, ScoresLostGameFailure,
                         ::testing::Values(LostGameFailure{"CaptionAndNamePicture",
                                                           {"images/points_2.bmp", "images/WriteName.bmp"},
                                                           {MSG_POINTS_PICTURES, MSG_NAME_PICTURE}},
                                           LostGameFailure{"BothSounds",
                                                           {"sounds/Explosion4.wav", "sounds/Cursor2.wav"},
                                                           {MSG_EXPLOSION, MSG_REFUSAL_SOUND}}),
                         [](const auto& info) { return std::string(info.param.what); });

struct RecordsFailure {
    const char* what;
    const char* file;
    std::string damage;  // empty: removed
    Message shown;
};
void PrintTo(const RecordsFailure& c, std::ostream* out) { *out << c.what; }

class ScoresRecordsFailure : public Scores, public ::testing::WithParamInterface<RecordsFailure> {};

TEST_P(ScoresRecordsFailure, MessageThenTheMenu) {
    const RecordsFailure& c = GetParam();
    if (!c.damage.empty()) {
        dir.write(c.file, c.damage);
    } else {
        dir.remove(c.file);
    }
    const bool hadFile = dir.exists(kFile);
    const std::string stored = hadFile ? dir.read(kFile) : "";
    start(0.05);
    select_records();
    // A short press, seen by one menu pass only: the stand-in message box
    // returns at once, and a held Enter would open the failing screen again.
    ASSERT_TRUE(game->pressUntil(XK_Return, [&] { return !game->messages().empty(); }))
        << "Enter on Records showed no message";
    EXPECT_EQ(messages(1, Millis(5000)), std::vector<std::string>{message_text(c.shown)});
    expect_menu_stays(expected::RECORDS);
    EXPECT_EQ(dir.exists(kFile), hadFile) << "the game never creates the file";
    if (hadFile) {
        EXPECT_EQ(dir.read(kFile), stored);
    }
    expect_clean_exit();
}

INSTANTIATE_TEST_SUITE_P(
    Files, ScoresRecordsFailure,
    ::testing::Values(RecordsFailure{"RefusalSound", "sounds/Cursor2.wav", "", MSG_REFUSAL_SOUND},
                      RecordsFailure{"RecordsPicture", "images/recordes.bmp", "", MSG_RECORDS_PICTURE},
                      RecordsFailure{"NoHighScoreFile", kFile, "", MSG_HIGH_SCORES},
                      RecordsFailure{"NineEntries", kFile, tables::first_lines(kLow, 9), MSG_HIGH_SCORES}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
