// The records screen on a memory screen: both modes, the rows and their
// colours, the notice, the early returns and what each leaves on the screen.
#include "scores/records_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "expected.h"
#include "scores/high_score_file.h"
#include "scratch.h"
#include "screen_text.h"
#include "seams.h"
#include "shell/catalogue.h"

namespace {

const int kMarker[3] = {1, 2, 3};  // what the screen showed before the call
// Relative, so it is found in the scratch folder that is the working directory during a test.
const char kFile[] = "docs/Register_File.dat";

using expected::row_y;

// Functions and not constants, because makecol packs for the current colour depth, which is set
// once Allegro has been started by the fixture.
int grey() { return makecol_of(expected::GREY); }
int yellow() { return makecol_of(expected::YELLOW); }

// The last line of the screen, `count` characters.
std::string last_line(BITMAP* picture, int count) {
    return read_text(ink_of(picture, expected::GREY), expected::RECORDS_PROMPT_AT.x, expected::RECORDS_PROMPT_AT.y,
                     expected::FONT_CELL, count);
}

// Compares channel by channel, so unused bits of a 32-bit pixel do not matter.
bool is(BITMAP* picture, int x, int y, int c) {
    const int p = getpixel(picture, x, y);
    return getr(p) == getr(c) && getg(p) == getg(c) && getb(p) == getb(c);
}

// No key held, one character in the buffer. The scancode is KEY_A for whatever letter is given, so
// the tests rely on the character in the low byte: 'p' gives KEY_A above and 112 below.
Press letter(char c) { return {{}, {(KEY_A << 8) | c}}; }
// Enter is both held down and in the buffer with its character 13; this is the press that ends an
// entry.
const Press kEnter = {{KEY_ENTER}, {(KEY_ENTER << 8) | 13}};
// Enter in the buffer with the key already up, as left over from an earlier screen. It must
// neither end the entry nor add to the name.
const Press kLeftover = {{}, {(KEY_ENTER << 8) | 13}};

// Builds the whole script for a name: typing("pear") gives six presses, the leftover Enter, four
// letters and the closing Enter.
std::vector<Press> typing(const char* name) {
    std::vector<Press> presses = {kLeftover};
    for (const char* c = name; *c; ++c) presses.push_back(letter(*c));
    presses.push_back(kEnter);
    return presses;
}

// Fixture for one run of the records screen on a fresh fruit table. `shown` stays null when the
// screen returns without waiting for Enter, which the early-return tests use as proof that no
// table was offered.
class RecordsScreen : public ::testing::Test {
protected:
    RecordsScreen() { clear_to_color(screen, colour(kMarker)); }
    ~RecordsScreen() override {
        if (shown) destroy_bitmap(shown);
    }
    // `shown` is the screen while it waits for Enter.
    void run(int score, bool viewOnly) {
        // Sets only the wait hook, so an `onRest` or a `script` that a test put in place before
        // calling run() stays in force.
        onWait = [this] { shown = copy_screen(); };
        Show_Recordes(score, viewOnly);
    }
    // Name and score of the row at y, in the colour c.
    std::string row(int y, int c) const {
        // Name characters stand CHARACTER_STEP apart, score characters one font cell apart. The
        // result is 10 + 1 + 16 = 27 characters, as in "APPLE.....|............900 ". Text in
        // another colour reads as blanks, so a match proves the colour too.
        return read_text(shown, expected::ROW_NAME_X, y, expected::CHARACTER_STEP, 10, c) + "|" +
               read_text(shown, expected::ROW_SCORE_X, y, expected::FONT_CELL, 16, c);
    }
    int rests_of(unsigned ms) const {
        return static_cast<int>(std::count(events.begin(), events.end(), "rest " + std::to_string(ms)));
    }

    Scratch dir;
    BITMAP* shown = nullptr;
};

TEST_F(RecordsScreen, ViewModeShowsTheStoredTableOneRowDownInGrey) {
    run(99999, true);  // the score is not used
    ASSERT_TRUE(shown);
    // View mode starts at row_y(1) and ends at row_y(10), while entry mode uses row_y(0) to
    // row_y(9).
    EXPECT_FALSE(has_colour(shown, expected::ROW_NAME_X, row_y(0), 300, 8, grey())) << "row 0 stays empty";
    EXPECT_EQ(row(row_y(1), grey()), "APPLE.....|............900 ");
    EXPECT_EQ(row(row_y(5), grey()), "ELDER.....|............450 ");
    EXPECT_EQ(row(row_y(10), grey()), "MANGO.....|............50  ");
    EXPECT_FALSE(has_colour(shown, 0, 0, 800, 600, yellow()));
    EXPECT_EQ(last_line(shown, 33), expected::PROMPT);
    EXPECT_TRUE(is(shown, 700, 100, colour(kRecordsBackground)));
    EXPECT_EQ(dir.read(kFile), kFruitTable) << "view mode never writes";
    // Ten rows of ten name characters, full stops included, make the 100 rests.
    EXPECT_EQ(rests_of(200), 100) << "200 ms after each of the 100 name characters";
    EXPECT_EQ(events.back(), "wait");
    // This is the live screen after the return, not the copy taken during the wait, which still
    // shows the table.
    EXPECT_TRUE(is(screen, 400, 300, makecol(0, 0, 0))) << "the cover is black";
    EXPECT_TRUE(live.empty());
}

TEST_F(RecordsScreen, EntryModeWritesTheNameAndShowsItInYellowAtItsRow) {
    script = typing("pear");
    std::string fileAtFirstRow;
    // The first 200 ms rest belongs to the first name character drawn. The file is read at that
    // moment and, once the string is filled, not again.
    onRest = [&](unsigned ms) {
        if (ms == 200 && fileAtFirstRow.empty()) fileAtFirstRow = dir.read(kFile);
    };
    run(450, false);
    ASSERT_TRUE(shown);
    // 450 ties with DATE and ELDER and goes below both, to index 5. FIG and the rest move down one
    // place and MANGO falls off the end.
    const std::string written =
        "APPLE.....900\nBANANA....750\nCHERRY....600\nDATE......450\nELDER.....450\n"
        "pear......450\nFIG.......300\nGRAPE.....200\nKIWI......150\nLIME......100\n";
    EXPECT_EQ(dir.read(kFile), written);
    EXPECT_EQ(fileAtFirstRow, written) << "the file is written before the table is drawn";
    EXPECT_EQ(row(row_y(0), grey()), "APPLE.....|............900 ");
    EXPECT_EQ(row(row_y(4), grey()), "ELDER.....|............450 ");
    EXPECT_EQ(row(row_y(5), yellow()), "pear......|............450 ");
    // The row is checked in grey as well, so a yellow entry printed over a grey one would be
    // noticed.
    EXPECT_FALSE(has_colour(shown, expected::ROW_NAME_X, row_y(5), 300, 8, grey()));
    EXPECT_EQ(row(row_y(6), grey()), "FIG.......|............300 ");
    EXPECT_EQ(row(row_y(9), grey()), "LIME......|............100 ");
    EXPECT_FALSE(has_colour(shown, expected::ROW_NAME_X, row_y(10), 300, 8, grey())) << "the old tenth entry is gone";
    EXPECT_EQ(std::count(events.begin(), events.end(), "rest 50"), 1);
    EXPECT_EQ(rests_of(200), 100);
    EXPECT_TRUE(live.empty());
}

TEST_F(RecordsScreen, ANewBestScoreTakesRowZero) {
    // 1000 beats the 900 at the top, so the new entry gets index 0 and the old first to ninth
    // entries fill rows 1 to 9. Four figures after twelve full stops use all 16 score characters,
    // hence no trailing blank.
    script = typing("ana");
    run(1000, false);
    ASSERT_TRUE(shown);
    EXPECT_EQ(row(row_y(0), yellow()), "ana.......|............1000");
    EXPECT_EQ(row(row_y(1), grey()), "APPLE.....|............900 ");
    EXPECT_EQ(row(row_y(9), grey()), "LIME......|............100 ");
}

TEST_F(RecordsScreen, EnterStillHeldAtTheFirstKeyGivesTenFullStops) {
    // With no leftover press before it, the first thing the entry meets is Enter held down, which
    // ends it with an empty name. The name is then filled up to ten characters with full stops.
    script = {kEnter};
    run(451, false);
    ASSERT_TRUE(shown);
    // 451 is below CHERRY's 600 and above DATE's 450, so it takes index 3.
    EXPECT_EQ(row(row_y(3), yellow()), "..........|............451 ");
    EXPECT_NE(dir.read(kFile).find("CHERRY....600\n..........451\nDATE"), std::string::npos);
}

TEST_F(RecordsScreen, AScoreThatDoesNotQualifyShowsTheNoticeOnly) {
    // A tie ranks below the entry it equals, so 50 would come after the tenth place and does not
    // qualify.
    run(50, false);  // equal to the tenth entry
    EXPECT_EQ(events, std::vector<std::string>{"rest 800"});
    // There is no Enter wait on this path, so `shown` is null and the checks read `screen`.
    EXPECT_EQ(last_line(screen, 35), expected::NOTICE);
    EXPECT_TRUE(is(screen, 700, 100, colour(kRecordsBackground))) << "left on the records background";
    EXPECT_FALSE(has_colour(screen, expected::ROW_NAME_X, row_y(0), 300, 220, grey())) << "no table";
    EXPECT_EQ(dir.read(kFile), kFruitTable);
    EXPECT_TRUE(live.empty());
}

TEST_F(RecordsScreen, ARecordNotKeptIsToldOnceBeforeTheTableAndStillShown) {
    script = typing("pear");
    // The first rename after arming fails with EIO, so the rewritten table does not replace the
    // old file: the file must keep its bytes while the screen still shows the new entry.
    Faults renameFails;
    renameFails.renameCall = 1;
    renameFails.error = EIO;
    arm_faults(renameFails);
    run(450, false);
    // Disarmed before the checks, so that the fault covers the run and nothing else.
    arm_faults({});
    ASSERT_TRUE(shown);
    EXPECT_EQ(messageTexts, std::vector<std::string>{message_text(MSG_RECORD_NOT_SAVED)});
    const auto message = std::find(events.begin(), events.end(), "message");
    // Both positions are counted from the start of `events`; the first "rest 200" marks the first
    // character of the table.
    EXPECT_LT(message - events.begin(), std::find(events.begin(), events.end(), "rest 200") - events.begin())
        << "the message comes before the table is drawn";
    EXPECT_EQ(row(row_y(5), yellow()), "pear......|............450 ");
    EXPECT_EQ(row(row_y(9), grey()), "LIME......|............100 ");
    EXPECT_EQ(dir.read(kFile), kFruitTable);
    EXPECT_EQ(events.back(), "wait");
}

// Another game, start to end, while this one takes its name.
void another_game_saves(const char* name, int score) {
    // Reads the table afresh and writes it back, independent of what the running screen holds. It
    // returns void because the ASSERT macros leave a function with a plain return.
    HighScoreTable table;
    ASSERT_TRUE(Read_Recordes(table));
    ASSERT_TRUE(Write_Recordes(table, Find_Place(table, score), name, static_cast<int>(std::strlen(name)), score).kept);
}

TEST_F(RecordsScreen, AnotherGamesRecordSavedDuringTheEntryIsShownWithThisOne) {
    script = typing("pear");
    // The 50 ms rest occurs once in an entry, so the other save lands while the name is still
    // being taken.
    onRest = [](unsigned ms) {
        if (ms == 50) another_game_saves("OTHER", 460);
    };
    run(450, false);
    ASSERT_TRUE(shown);
    EXPECT_EQ(dir.read(kFile),
              "APPLE.....900\nBANANA....750\nCHERRY....600\nOTHER.....460\nDATE......450\n"
              "ELDER.....450\npear......450\nFIG.......300\nGRAPE.....200\nKIWI......150\n");
    EXPECT_EQ(row(row_y(3), grey()), "OTHER.....|............460 ");
    // In the fruit table 450 belongs at index 5. OTHER with 460 enters at index 3 and pushes it to
    // 6, so the screen has to use the place found when writing. Two entries, LIME and MANGO, drop
    // out.
    EXPECT_EQ(row(row_y(6), yellow()), "pear......|............450 ") << "the new entry where it was written";
    EXPECT_FALSE(has_colour(shown, expected::ROW_NAME_X, row_y(5), 300, 8, yellow()));
    EXPECT_EQ(row(row_y(9), grey()), "KIWI......|............150 ");
    EXPECT_TRUE(messageTexts.empty());
}

TEST_F(RecordsScreen, AScoreBeatenDuringTheEntryShowsTheTableAsItStands) {
    script = typing("pear");
    onRest = [](unsigned ms) {
        if (ms != 50) return;
        // Ties go below, so the six saves fill places 0 to 5. APPLE, BANANA, CHERRY and DATE
        // remain, and the tenth score is 450: the player's 450 only equals it and no longer
        // qualifies.
        for (int i = 0; i < 6; ++i) another_game_saves("BEST", 2000);
    };
    run(450, false);
    ASSERT_TRUE(shown);
    EXPECT_EQ(row(row_y(0), grey()), "BEST......|............2000");
    EXPECT_EQ(row(row_y(5), grey()), "BEST......|............2000");
    EXPECT_EQ(row(row_y(6), grey()), "APPLE.....|............900 ");
    EXPECT_EQ(row(row_y(9), grey()), "DATE......|............450 ");
    EXPECT_FALSE(has_colour(shown, 0, 0, 800, 600, yellow())) << "no new entry";
    EXPECT_TRUE(messageTexts.empty()) << "nothing failed";
    // The name was typed but must not reach the file.
    EXPECT_EQ(dir.read(kFile).find("pear"), std::string::npos);
}

// One way for the screen to fail and what it must leave behind. `what` also becomes the test's
// name, so it may hold only letters, digits and underscores.
struct FailureCase {
    const char* what;
    const char* file;  // removed, or damaged when `damage` is given
    const char* damage;
    bool viewOnly;
    Message message;
    // Points to the channel values instead of holding a makecol result, because the cases are
    // listed outside any fixture, and the fixture is what starts Allegro. kMarker means nothing
    // was drawn yet, kRecordsBackground that the background was already up.
    const int* screenAfter;  // the colour the screen keeps
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class RecordsScreenFailure : public RecordsScreen, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RecordsScreenFailure, ShowsItsMessageAndReturnsAtOnce) {
    const FailureCase& c = GetParam();
    if (c.damage) {
        dir.write(c.file, c.damage);
    } else {
        dir.remove(c.file);
    }
    // Taken after the damage, so it is the damaged text that must survive. A removed file reads as
    // "" here and must read the same afterwards.
    const std::string before = dir.read(kFile);
    // The name is ready and 1000 would rank first in the fruit table, so an entry that went ahead
    // in spite of the failure would show up in the file.
    script = typing("pear");
    run(1000, c.viewOnly);
    EXPECT_EQ(messageTexts, std::vector<std::string>{message_text(c.message)});
    EXPECT_FALSE(shown) << "no table, no wait";
    EXPECT_TRUE(is(screen, 400, 300, colour(c.screenAfter)));
    EXPECT_EQ(dir.read(kFile), before) << "the file is not written";
    EXPECT_TRUE(live.empty()) << "the cover, the sound and the pictures are released";
}

// The refusal sound is needed in both modes, and its absence is met before the background is
// drawn. The name picture is needed for an entry, after the background is up. Nine entries are one
// short of ten, and such a file is refused like a missing one.
INSTANTIATE_TEST_SUITE_P(
    Files, RecordsScreenFailure,
    ::testing::Values(
        FailureCase{"RefusalSoundView", "sounds/Cursor2.wav", nullptr, true, MSG_REFUSAL_SOUND, kMarker},
        FailureCase{"RefusalSoundEntry", "sounds/Cursor2.wav", nullptr, false, MSG_REFUSAL_SOUND, kMarker},
        FailureCase{"RecordsPicture", "images/recordes.bmp", nullptr, true, MSG_RECORDS_PICTURE, kMarker},
        FailureCase{"NoHighScoreFileView", kFile, nullptr, true, MSG_HIGH_SCORES, kRecordsBackground},
        FailureCase{"NoHighScoreFileEntry", kFile, nullptr, false, MSG_HIGH_SCORES, kRecordsBackground},
        FailureCase{"NineEntries", kFile,
                    "A.........1\nB.........1\nC.........1\nD.........1\nE.........1\n"
                    "F.........1\nG.........1\nH.........1\nI.........1\n",
                    false, MSG_HIGH_SCORES, kRecordsBackground},
        FailureCase{"NamePicture", "images/WriteName.bmp", nullptr, false, MSG_NAME_PICTURE,
                    kRecordsBackground}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
