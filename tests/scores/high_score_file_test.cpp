// The high-score file: reading by its rule, the place of a new score, and the
// rewrite that never leaves the file short.
#include "scores/high_score_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch.h"
#include "seams.h"
#include "slow_disk.h"

namespace {

// The path is relative, and it goes to stat, chmod and link as well as to the Scratch helpers, so
// the scratch folder must be the current directory for as long as a test uses it.
const char kFile[] = "docs/Register_File.dat";

// A name is ten bytes with no terminator to count on, so the length is given; a 0 byte inside it
// stays part of the string and is compared like any other.
std::string name_of(const HighScoreEntry& entry) { return std::string(entry.name, 10); }

// A table read back from text; the test fails when it cannot be read.
HighScoreTable read_table(const Scratch& dir, const std::string& text) {
    dir.write(kFile, text);
    HighScoreTable table;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns a table. After a failed read the test goes on, marked as
    // failed, with whatever the table holds.
    EXPECT_TRUE(Read_Recordes(table));
    return table;
}

// The line end follows every row, the last one too. With no separator and "\n" this gives nine
// rows of 14 bytes and one of 13, 139 in all; the offsets 13, 14 and 138 used further down depend
// on those lengths. DATE and ELDER share 450, which gives the tests a tie.
std::string fruit_with(const std::string& separator, const std::string& lineEnd) {
    std::string text;
    const char* lines[] = {"APPLE.....", "900", "BANANA....", "750", "CHERRY....", "600", "DATE......", "450",
                           "ELDER.....", "450", "FIG.......", "300", "GRAPE.....", "200", "KIWI......", "150",
                           "LIME......", "100", "MANGO.....", "50"};
    // Names stand at the even places and scores at the odd ones, hence the step of two.
    for (int i = 0; i < 20; i += 2) text += lines[i] + separator + lines[i + 1] + lineEnd;
    return text;
}

// A high-score file's text, named for the test list.
struct FileCase {
    // It also ends the name of the gtest case, so it must differ from the others in its list and
    // be one word without spaces or punctuation.
    const char* what;
    std::string text;
};
// gtest picks this up by the argument's type and prints the label in place of the object, whose
// text may be kilobytes of blanks or bytes that are not valid UTF-8.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.what; }

// gtest makes a new fixture object for each case, so each layout gets a Scratch of its own.
class ReadRecordes : public ::testing::TestWithParam<FileCase> {
protected:
    Scratch dir;
};

// A reader that slipped by one byte in an early row would misread the rows after it, so the last
// row vouches for those above. It must still be MANGO when an eleventh entry or garbage follows,
// since reading stops after ten.
TEST_P(ReadRecordes, ReadsTheTenFruitEntriesWhateverTheWhitespace) {
    const HighScoreTable table = read_table(dir, GetParam().text);
    EXPECT_EQ(name_of(table.entry[0]), "APPLE.....");
    EXPECT_EQ(table.entry[0].score, 900);
    EXPECT_EQ(name_of(table.entry[3]), "DATE......");
    EXPECT_EQ(name_of(table.entry[9]), "MANGO.....");
    EXPECT_EQ(table.entry[9].score, 50);
}

// NoFinalLineEnd keeps 138 of the 139 bytes, so the last score is ended by the end of the file and
// not by a line end.
INSTANTIATE_TEST_SUITE_P(Layouts, ReadRecordes,
                         ::testing::Values(FileCase{"LF", fruit_with("", "\n")},
                                           FileCase{"CRLF", fruit_with("", "\r\n")},
                                           FileCase{"BlankLines", fruit_with("", "\n\n\r\n")},
                                           FileCase{"SpacesAndTabsBetweenFields", fruit_with("  \t ", "\n")},
                                           FileCase{"KilobytesOfBlanksBetweenFields",
                                                    fruit_with(std::string(4000, ' '), "\n\n\n")},
                                           FileCase{"NoFinalLineEnd", fruit_with("", "\n").substr(0, 138)},
                                           FileCase{"ElevenEntries", fruit_with("", "\n") + "NOBODY....10\n"},
                                           FileCase{"GarbageAfterTheTenth", fruit_with("", "\n") + "!!!"},
                                           // Notepad's "UTF-8 with BOM"
                                           FileCase{"ByteOrderMarkFirst", "\xEF\xBB\xBF" + fruit_with("", "\r\n")}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(ReadRecordesValues, SignedScoresNamesWithDigitsAndZeroBytes) {
    Scratch dir;
    std::string text = fruit_with("", "\n");
    // The length 10 is needed because the literal would otherwise end at its 0 byte. Twelve bytes
    // replace thirteen, which moves the later rows up by one; the next two replacements search for
    // their row and are not upset by that.
    text.replace(0, 13, std::string("AB\0DE.....", 10) + "-7");  // a 0 byte is a name character
    text.replace(text.find("MANGO.....50"), 12, "12345.....+2147483647");
    // Ten digits run straight into the sign, so only the fixed width of the name tells where the
    // score begins.
    text.replace(text.find("LIME......100"), 13, "0123456789-2147483648");
    const HighScoreTable table = read_table(dir, text);
    EXPECT_EQ(name_of(table.entry[0]), std::string("AB\0DE.....", 10));
    EXPECT_EQ(table.entry[0].score, -7);
    EXPECT_EQ(name_of(table.entry[8]), "0123456789");
    // 2147483648 does not fit a 32-bit int, so the lowest value is reached by subtraction and the
    // comparison stays between ints.
    EXPECT_EQ(table.entry[8].score, -2147483647 - 1);
    EXPECT_EQ(name_of(table.entry[9]), "12345.....");
    EXPECT_EQ(table.entry[9].score, 2147483647);
}

class ReadRecordesFails : public ::testing::TestWithParam<FileCase> {
protected:
    Scratch dir;
};

TEST_P(ReadRecordesFails, ReportsFailure) {
    dir.write(kFile, GetParam().text);
    HighScoreTable table;
    EXPECT_FALSE(Read_Recordes(table));
    EXPECT_EQ(dir.read(kFile), GetParam().text) << "the file is left untouched";
}

// Each search starts just after the line end found before, so 9 gives 126 bytes and 10 gives all
// 139. The count must not pass ten: the search then returns npos, adding one wraps it to 0, and
// the result is an empty text.
std::string fruit_lines(int count) {
    const std::string all = fruit_with("", "\n");
    std::string::size_type end = 0;
    for (int i = 0; i < count; ++i) end = all.find('\n', end) + 1;
    return all.substr(0, end);
}

// substr(14) takes off the APPLE row, so a damaged row stands first with nine good ones behind it.
// ElevenFullStops yields the name "APPLE....." and then meets ".900", which is no number. With two
// marks only one is skipped; the other becomes the first three bytes of the name, and "...900" is
// left where the score should be.
INSTANTIATE_TEST_SUITE_P(
    Damaged, ReadRecordesFails,
    ::testing::Values(FileCase{"Empty", ""}, FileCase{"NineEntries", fruit_lines(9)},
                      FileCase{"NameCutShort", fruit_lines(9) + "MANGO"},
                      FileCase{"ElevenFullStops", "APPLE......900\n" + fruit_lines(10).substr(14)},
                      FileCase{"ScoreBeyond32Bits", "APPLE.....2147483648\n" + fruit_lines(10).substr(14)},
                      FileCase{"ScoreBelow32Bits", "APPLE.....-2147483649\n" + fruit_lines(10).substr(14)},
                      FileCase{"SignWithoutDigits", "APPLE.....-\n" + fruit_lines(10).substr(14)},
                      // The names are one byte a letter (Latin-1): "João" in UTF-8 is five.
                      FileCase{"NameInUtf8", "Jo\xC3\xA3o......900\n" + fruit_lines(10).substr(14)},
                      FileCase{"ByteOrderMarkTwice", "\xEF\xBB\xBF\xEF\xBB\xBF" + fruit_lines(10)}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(WriteRecordesByteOrderMark, ATableSavedWithTheMarkTakesTheRecordAndIsWrittenWithout) {
    Scratch dir;
    dir.write(kFile, "\xEF\xBB\xBF" + fruit_with("", "\r\n"));
    HighScoreTable table;
    ASSERT_TRUE(Read_Recordes(table));
    // ZE goes in at place 1, so BANANA to LIME move down one row and MANGO leaves. The CR LF line
    // ends go along with the mark: the table is written with LF whatever the old file used.
    const SavedRecord saved = Write_Recordes(table, 1, "ZE", 2, 800);
    EXPECT_TRUE(saved.kept);
    EXPECT_EQ(dir.read(kFile),
              "APPLE.....900\nZE........800\nBANANA....750\nCHERRY....600\nDATE......450\nELDER.....450\n"
              "FIG.......300\nGRAPE.....200\nKIWI......150\nLIME......100\n");
}

// "ï»¿" in Latin-1 is the byte-order mark's three bytes: a name that starts
// with them, first in the file, is written after a mark of its own.
TEST(WriteRecordesByteOrderMark, AFirstNameThatStartsWithTheMarksBytesReadsBackWhole) {
    Scratch dir;
    dir.write(kFile, fruit_with("", "\n"));
    HighScoreTable table;
    ASSERT_TRUE(Read_Recordes(table));
    // The length counts bytes, so the three of the mark and the Z make 4.
    const SavedRecord saved = Write_Recordes(table, 0, "\xEF\xBB\xBFZ", 4, 1000);
    EXPECT_TRUE(saved.kept);
    // Three bytes of mark, ten of name, four digits and a line end make 18. Without the added mark
    // the reader would skip the name's own first three bytes, and the row would no longer fit its
    // ten-byte name.
    EXPECT_EQ(dir.read(kFile).substr(0, 18), "\xEF\xBB\xBF\xEF\xBB\xBFZ......1000\n");
    HighScoreTable back;
    ASSERT_TRUE(Read_Recordes(back));
    EXPECT_EQ(name_of(back.entry[0]), "\xEF\xBB\xBFZ......");
    EXPECT_EQ(back.entry[0].score, 1000);
}

TEST(ReadRecordesMissing, NoFileIsAFailure) {
    Scratch dir;
    dir.remove(kFile);
    HighScoreTable table;
    EXPECT_FALSE(Read_Recordes(table));
    EXPECT_EQ(dir.docs(), "") << "the game never creates the file";
}

// --- Find_Place

HighScoreTable with_scores(std::initializer_list<int> scores) {
    // The braces zero the names, which these tests never look at. The index below is not checked,
    // so the list may hold no more scores than the table has entries.
    HighScoreTable table{};
    int i = 0;
    for (int s : scores) table.entry[i++].score = s;
    return table;
}

// The place is the index of the first score strictly lower than the new one, and 15 means there is
// none. 450 passes the two 450s at 3 and 4 and stops at 300, place 5; 50 only equals the last
// score, so it gets 15.
TEST(FindPlace, GoesAboveTheFirstLowerScoreAndBelowEqualOnes) {
    const HighScoreTable fruit = with_scores({900, 750, 600, 450, 450, 300, 200, 150, 100, 50});
    const struct {
        int score, place;
    } cases[] = {
        {901, 0}, {900, 1}, {451, 3}, {450, 5}, {449, 5}, {101, 8},
        {100, 9}, {51, 9},  {50, 15}, {0, 15},  {-5, 15},
    };
    for (const auto& c : cases) EXPECT_EQ(Find_Place(fruit, c.score), c.place) << "score " << c.score;

    EXPECT_EQ(Find_Place(with_scores({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0), 15);
    // Compared as unsigned, -1 would be the largest value of all and the answer would be 15.
    EXPECT_EQ(Find_Place(with_scores({5, 5, 5, 5, 5, 5, 5, 5, 5, -1}), 0), 9) << "compared as signed";
    EXPECT_EQ(Find_Place(with_scores({-3, -3, -3, -3, -3, -3, -3, -3, -3, -3}), 0), 0);
}

// --- Write_Recordes

const char kPearWritten[] =
    "APPLE.....900\nBANANA....750\nCHERRY....600\nDATE......450\nELDER.....450\n"
    "PEAR......450\nFIG.......300\nGRAPE.....200\nKIWI......150\nLIME......100\n";

TEST(WriteRecordes, PearAt450GoesBelowTheTwo450sAndMangoDropsOut) {
    Scratch dir;
    const HighScoreTable table = read_table(dir, kFruitTable);
    // The x bytes after the fourth letter must not reach the file: the length passed in decides
    // where the name ends, and full stops fill the rest.
    const char newName[10] = {'P', 'E', 'A', 'R', 'x', 'x', 'x', 'x', 'x', 'x'};
    ASSERT_EQ(Find_Place(table, 450), 5);
    const SavedRecord saved = Write_Recordes(table, 5, newName, 4, 450);
    EXPECT_TRUE(saved.kept);
    EXPECT_EQ(saved.place, 5);
    EXPECT_EQ(name_of(saved.table.entry[5]), "FIG.......") << "the table it went into, before it did";
    EXPECT_EQ(dir.read(kFile), kPearWritten);
    EXPECT_EQ(std::string(saved.name, 10), "PEAR......") << "the name is filled up for the screen";
    EXPECT_EQ(dir.docs(), "Register_File.dat") << "no temporary file is left";
}

TEST(WriteRecordes, BothEndsAndBothNameLengths) {
    Scratch dir;
    const char empty[10] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_TRUE(Write_Recordes(read_table(dir, kFruitTable), 0, empty, 0, 1000).kept);
    // The new row is 15 bytes, ten full stops for the empty name, four digits and the line end;
    // two rows of 14 bring it to 43.
    EXPECT_EQ(dir.read(kFile).substr(0, 43), "..........1000\nAPPLE.....900\nBANANA....750\n");
    EXPECT_EQ(dir.read(kFile).find("MANGO"), std::string::npos) << "the old tenth entry drops out";

    const char full[10] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'};
    // Place 9 is the last row, so nothing moves down and only MANGO goes. A name of ten letters
    // gets no full stops, and its score follows the J directly.
    EXPECT_TRUE(Write_Recordes(read_table(dir, kFruitTable), 9, full, 10, 51).kept);
    const std::string text = dir.read(kFile);
    EXPECT_EQ(text.substr(text.size() - 27), "LIME......100\nABCDEFGHIJ51\n");
}

TEST(WriteRecordes, AFileOfElevenEntriesIsRewrittenAsTen) {
    Scratch dir;
    const char name[10] = {'P'};
    // The eleventh entry never gets into the table, so NOBODY does not move up when MANGO is
    // pushed out. The 126 bytes kept are the nine rows above the new one.
    EXPECT_TRUE(Write_Recordes(read_table(dir, std::string(kFruitTable) + "NOBODY....10\n"), 9, name, 1, 60).kept);
    EXPECT_EQ(dir.read(kFile), std::string(kFruitTable).substr(0, 126) + "P.........60\n");
}

TEST(WriteRecordes, WhatIsWrittenReadsBackUnchanged) {
    Scratch dir;
    const HighScoreTable before = read_table(dir, kFruitTable);
    // Length 5 takes in the 0 byte and the Z, so the end of the name cannot be found by looking
    // for a terminator.
    const char name[10] = {'9', '9', '\0', '.', 'Z'};  // digits first, a 0 byte (read from a file)
    EXPECT_TRUE(Write_Recordes(before, 2, name, 5, 650).kept);
    const HighScoreTable after = read_table(dir, dir.read(kFile));
    EXPECT_EQ(name_of(after.entry[2]), std::string("99\0.Z.....", 10));
    EXPECT_EQ(after.entry[2].score, 650);
    for (int i : {0, 1, 3, 9}) {
        // Rows above place 2 keep their index; those below it stood one higher before, so new row
        // 3 is old row 2 and new row 9 is old row 8.
        const HighScoreEntry& old = before.entry[i < 2 ? i : i - 1];
        EXPECT_EQ(name_of(after.entry[i]), name_of(old)) << "row " << i;
        EXPECT_EQ(after.entry[i].score, old.score) << "row " << i;
    }
}

TEST(WriteRecordes, KeepsTheOldFilesAccess) {
    Scratch dir;
    const HighScoreTable table = read_table(dir, kFruitTable);
    ASSERT_EQ(chmod(kFile, 0644), 0);
    const char name[10] = {'P'};
    EXPECT_TRUE(Write_Recordes(table, 0, name, 1, 5000).kept);
    struct stat after;
    ASSERT_EQ(stat(kFile, &after), 0);
    // The mask drops the file type from st_mode and leaves the permission bits.
    EXPECT_EQ(after.st_mode & 07777, 0644u);
}

// --- what the safe write promises beyond the bytes

std::string absolute(const std::string& relative) { return std::filesystem::canonical(relative).string(); }

TEST(SafeWrite, AReplacedTableIsFlushedAndThenItsFolder) {
    Scratch dir;
    const HighScoreTable table = read_table(dir, kFruitTable);
    struct stat before;
    ASSERT_EQ(stat(kFile, &before), 0);
    // The result is dropped on purpose: flushes from setting up the file must not count among the
    // two expected below.
    slow_disk::take_flushed();
    const char name[10] = {'P', 'E', 'A', 'R'};
    EXPECT_TRUE(Write_Recordes(table, 5, name, 4, 450).kept);
    const std::vector<std::string> flushed = slow_disk::take_flushed();
    struct stat after;
    ASSERT_EQ(stat(kFile, &after), 0);
    ASSERT_NE(after.st_ino, before.st_ino) << "the table was not replaced, so this shows nothing";
    ASSERT_EQ(flushed.size(), 2u) << "the new file, then the folder its name went into";
    // After the rename nothing has the temporary name any more, so only its folder part is
    // compared; canonical would throw on the full path.
    EXPECT_EQ(std::filesystem::path(flushed[0]).parent_path(), absolute("docs")) << flushed[0];
    EXPECT_NE(flushed[0], absolute(kFile)) << "flushed under its temporary name, before the rename";
    EXPECT_EQ(flushed[1], absolute("docs"));
}

// Rewritten in place (a second hard link), over a file longer than the new
// table: nothing of the old bytes may follow the new ones.
class InPlaceRewrite : public ::testing::TestWithParam<FileCase> {
protected:
    Scratch dir;
};

TEST_P(InPlaceRewrite, LeavesExactlyTheNewBytes) {
    const HighScoreTable table = read_table(dir, GetParam().text);
    // Guards the test's own premise. The new table is 140 bytes against 149 for CRLF and 154 for
    // TrailingLines; with a shorter old file a missing truncation would not show.
    ASSERT_GT(GetParam().text.size(), std::strlen(kPearWritten));
    // Both names now lead to one file. A rename would put a new file under kFile and leave the old
    // bytes in the copy, so equal contents afterwards show that the write went into the shared
    // file.
    ASSERT_EQ(link(kFile, "docs/copy.dat"), 0);
    const char name[10] = {'P', 'E', 'A', 'R'};
    EXPECT_TRUE(Write_Recordes(table, 5, name, 4, 450).kept);
    EXPECT_EQ(dir.read(kFile), kPearWritten);
    EXPECT_EQ(dir.read("docs/copy.dat"), kPearWritten);
}

// The bytes went in, but the disk may not hold them: not a record kept.
TEST(InPlaceRewriteFlush, FailingIsToldNotKept) {
    Scratch dir;
    const HighScoreTable table = read_table(dir, kFruitTable);
    ASSERT_EQ(link(kFile, "docs/copy.dat"), 0);
    const char name[10] = {'P', 'E', 'A', 'R'};
    // The 1 in second position makes the sync fail, as in SyncFails below, and EIO is the error it
    // gives.
    arm_faults({0, 1, 0, EIO, 0});
    const SavedRecord saved = Write_Recordes(table, 5, name, 4, 450);
    // Disarmed before the checks, so that reading back runs without faults and the next test
    // starts with none.
    arm_faults({});
    EXPECT_FALSE(saved.kept);
    // Only the names are checked. The bytes were written over the old file itself, so the old
    // table cannot be expected back as it is when a replacement fails.
    EXPECT_EQ(dir.docs(), "Register_File.dat copy.dat");
}

INSTANTIATE_TEST_SUITE_P(Longer, InPlaceRewrite,
                         ::testing::Values(FileCase{"CRLF", fruit_with("", "\r\n")},
                                           FileCase{"TrailingLines", fruit_with("", "\n") + "NOBODY....10\n\n\n"}),
                         [](const auto& info) { return std::string(info.param.what); });

struct FaultCase {
    const char* what;
    // In the cases below the first three numbers choose whether the write, the sync or the rename
    // fails, with 0 for the ones left alone, and the fourth is the errno reported.
    Faults faults;
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.what; }

class WriteRecordesFault : public ::testing::TestWithParam<FaultCase> {};

// Whatever fails, the old table stays whole and nothing is left beside it.
TEST_P(WriteRecordesFault, LeavesTheOldFileIdentical) {
    Scratch dir;
    // ZED's 7 stands above 750 and the table still reads: the reader asks for no order among the
    // scores.
    const std::string old = "ZED.......7\r\n" + fruit_lines(10).substr(14);  // CR LF: any change would show
    const HighScoreTable table = read_table(dir, old);
    const char name[10] = {'N', 'E', 'W'};
    arm_faults(GetParam().faults);
    const SavedRecord saved = Write_Recordes(table, 0, name, 3, 99999);
    arm_faults({});
    EXPECT_FALSE(saved.kept) << "the record was not kept";
    EXPECT_EQ(dir.read(kFile), old);
    EXPECT_EQ(dir.docs(), "Register_File.dat");
    EXPECT_EQ(std::string(saved.name, 10), "NEW.......") << "the screen still shows the new table";
    EXPECT_EQ(saved.place, 0);
}

// The cases stop the replacement at each of its steps. After a short write the temporary file
// already holds part of the table, so the clean-up has to remove a half-written file as well as an
// empty one.
INSTANTIATE_TEST_SUITE_P(Faults, WriteRecordesFault,
                         ::testing::Values(FaultCase{"DiskFullAtOnce", {1, 0, 0, ENOSPC, 0}},
                                           FaultCase{"DiskFullAfterAShortWrite", {3, 0, 0, ENOSPC, 40}},
                                           FaultCase{"WriteError", {2, 0, 0, EIO, 40}},
                                           FaultCase{"SyncFails", {0, 1, 0, EIO, 0}},
                                           FaultCase{"RenameFails", {0, 0, 1, EXDEV, 0}}),
                         [](const auto& info) { return std::string(info.param.what); });

// EINTR means try again, while EIO in the same position is a failure in the case WriteError. A
// plain TEST may share the suite name because gtest lists the cases above as
// Faults/WriteRecordesFault.
TEST(WriteRecordesFault, ShortWritesAndInterruptionsStillWriteEverything) {
    Scratch dir;
    const HighScoreTable table = read_table(dir, kFruitTable);
    const char name[10] = {'P', 'E', 'A', 'R'};
    arm_faults({2, 0, 0, EINTR, 7});
    EXPECT_TRUE(Write_Recordes(table, 5, name, 4, 450).kept);
    arm_faults({});
    EXPECT_EQ(dir.read(kFile), kPearWritten);
}

}  // namespace
