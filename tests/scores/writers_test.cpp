// Several games writing one table: the writers' lock, the table read again
// under it, a slow disk, two folders sharing one table, readers during a
// rewrite, and the leftovers of killed writes.
#include "scores/high_score_file.h"
#include "shell/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "scratch.h"
#include "seams.h"
#include "slow_disk.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char kFile[] = "docs/Register_File.dat";

// The fruit table after another game saved OTHER with 460.
const char kOtherSaved[] =
    "APPLE.....900\nBANANA....750\nCHERRY....600\nOTHER.....460\nDATE......450\n"
    "ELDER.....450\nFIG.......300\nGRAPE.....200\nKIWI......150\nLIME......100\n";
// ... and then this game saved pear with 450, below the two older 450s.
const char kBothSaved[] =
    "APPLE.....900\nBANANA....750\nCHERRY....600\nOTHER.....460\nDATE......450\n"
    "ELDER.....450\npear......450\nFIG.......300\nGRAPE.....200\nKIWI......150\n";

std::string name_of(const HighScoreEntry& entry) { return std::string(entry.name, 10); }

HighScoreTable read_now() {
    HighScoreTable table;
    EXPECT_TRUE(Read_Recordes(table));
    return table;
}

// This game: read before the name entry, written after it.
struct Game {
    HighScoreTable table = read_now();
    int place = Find_Place(table, 450);
    SavedRecord save() const {
        const char name[10] = {'p', 'e', 'a', 'r'};
        return Write_Recordes(table, place, name, 4, 450);
    }
};

TEST(TwoWriters, AnotherGamesRecordSavedDuringTheEntryStays) {
    Scratch dir;
    const Game game;
    ASSERT_EQ(game.place, 5);
    {  // the other game, start to end, while this one takes its name
        const Game other;
        const char name[10] = {'O', 'T', 'H', 'E', 'R'};
        ASSERT_TRUE(Write_Recordes(other.table, other.place, name, 5, 460).kept);
    }
    ASSERT_EQ(dir.read(kFile), kOtherSaved);
    const SavedRecord saved = game.save();
    EXPECT_TRUE(saved.kept);
    EXPECT_EQ(dir.read(kFile), kBothSaved);
    EXPECT_EQ(saved.place, 6) << "the place found again in the table read under the lock";
    EXPECT_EQ(name_of(saved.table.entry[3]), "OTHER.....") << "the table it went into";
    EXPECT_EQ(name_of(saved.table.entry[9]), "LIME......");
}

TEST(TwoWriters, AScoreThatNoLongerEntersIsNotWritten) {
    Scratch dir;
    const Game game;
    std::string better;
    for (int i = 0; i < 10; ++i) better += "TOP" + std::to_string(i) + "......" + std::to_string(1000 - i) + "\n";
    dir.write(kFile, better);
    const SavedRecord saved = game.save();
    EXPECT_TRUE(saved.kept) << "no failure: there is nothing to keep";
    EXPECT_EQ(saved.place, 15);
    EXPECT_EQ(dir.read(kFile), better);
    EXPECT_EQ(name_of(saved.table.entry[0]), "TOP0......") << "the table as it now stands";
    EXPECT_EQ(saved.table.entry[9].score, 991);
}

TEST(TwoWriters, ATableThatNoLongerReadsGivesWayToTheOneReadBefore) {
    Scratch dir;
    const Game game;
    dir.write(kFile, "damaged");
    const SavedRecord saved = game.save();
    EXPECT_TRUE(saved.kept);
    EXPECT_EQ(saved.place, 5);
    EXPECT_EQ(dir.read(kFile),
              "APPLE.....900\nBANANA....750\nCHERRY....600\nDATE......450\nELDER.....450\n"
              "pear......450\nFIG.......300\nGRAPE.....200\nKIWI......150\nLIME......100\n");
}

// --- the lock

// Another writer's lock, taken on the table's folder or on the file itself.
enum class Held { FOLDER, FILE };

int hold_lock(Held what, int operation = LOCK_EX) {
    const int fd = what == Held::FOLDER ? open("docs", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                        : open(kFile, O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(flock(fd, operation), 0);
    return fd;
}

struct LockCase {
    const char* what;
    Held held;
    bool secondLink;  // the table has another hard link, so it is rewritten in place
};
void PrintTo(const LockCase& c, std::ostream* out) { *out << c.what; }

class WritersLock : public ::testing::TestWithParam<LockCase> {
protected:
    Scratch dir;
};

// Every writer waits for both locks, whichever way it writes: a writer that
// replaces the file and one that rewrites it in place never write at once.
TEST_P(WritersLock, AWriteWaitsForTheLockThenReadsTheTableAgain) {
    if (GetParam().secondLink) {
        ASSERT_EQ(link(kFile, "docs/copy.dat"), 0);
    }
    struct stat before;
    ASSERT_EQ(stat(kFile, &before), 0);
    const Game game;
    const int lock = hold_lock(GetParam().held);
    std::atomic<bool> done{false};
    SavedRecord saved{};
    std::thread writer([&] {
        saved = game.save();
        done = true;
    });
    // A fixed wait, for something that must not happen: no write while the
    // other writer holds the lock.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(done) << "wrote while another writer held the lock";
    EXPECT_EQ(dir.read(kFile), kFruitTable);
    dir.write(kFile, kOtherSaved);  // what the other writer saved under its lock (in place)
    close(lock);
    writer.join();
    EXPECT_TRUE(saved.kept);
    EXPECT_EQ(dir.read(kFile), kBothSaved);
    struct stat after;
    ASSERT_EQ(stat(kFile, &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, GetParam().secondLink) << "written the other way than meant";
    if (GetParam().secondLink) {
        EXPECT_EQ(dir.read("docs/copy.dat"), kBothSaved);
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, WritersLock,
                         ::testing::Values(LockCase{"FolderHeldOverAReplace", Held::FOLDER, false},
                                           LockCase{"FileHeldOverAReplace", Held::FILE, false},
                                           LockCase{"FolderHeldOverAnInPlaceRewrite", Held::FOLDER, true},
                                           LockCase{"FileHeldOverAnInPlaceRewrite", Held::FILE, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(WritersLockNeverGivenUp, KeepsNothingAndSaysSo) {
    Scratch dir;
    const Game game;
    dir.write("docs/.tiro-ao-balao-tmp-a1B2c3", "left by a killed write");
    const int lock = hold_lock(Held::FOLDER);
    const auto start = Clock::now();
    const SavedRecord saved = game.save();
    const auto waited = Clock::now() - start;
    close(lock);
    EXPECT_FALSE(saved.kept) << "reported kept without the lock";
    EXPECT_GE(waited, 9s) << "gave up long before a player would";
    EXPECT_LE(waited, 15s);
    EXPECT_EQ(dir.read(kFile), kFruitTable) << "written without the lock";
    EXPECT_EQ(saved.place, 5) << "the table shown is the one read before";
    EXPECT_EQ(dir.docs(), ".tiro-ao-balao-tmp-a1B2c3 Register_File.dat") << "without the lock nothing is removed";
}

// --- readers

TEST(Readers, WaitForAWriterButNotForEachOther) {
    Scratch dir;
    int lock = hold_lock(Held::FILE);
    std::atomic<bool> done{false};
    bool read = false;
    std::thread reader([&] {
        HighScoreTable table;
        read = Read_Recordes(table);
        done = true;
    });
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(done) << "read while a writer held the file";
    close(lock);
    reader.join();
    EXPECT_TRUE(read);

    lock = hold_lock(Held::FILE, LOCK_SH);
    const auto start = Clock::now();
    HighScoreTable table;
    EXPECT_TRUE(Read_Recordes(table));
    EXPECT_LT(Clock::now() - start, 1s) << "a reader waited for another reader";
    close(lock);
}

// A save on a slow disk holds its lock for seconds; the records screen of
// another game must not wait that long, or it would take the table for damaged.
class ReadersDuringASlowFlush : public ::testing::TestWithParam<bool> {
protected:
    Scratch dir;
};

TEST_P(ReadersDuringASlowFlush, ReadAtOnce) {
    const bool inPlace = GetParam();
    if (inPlace) {
        ASSERT_EQ(link(kFile, "docs/copy.dat"), 0);
    }
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const auto now = [] { return duration_cast<milliseconds>(Clock::now().time_since_epoch()).count(); };
    const std::vector<ChildRun> runs = run_together(
        2,
        [&](int who) -> std::string {
            if (who == 0) {
                slow_disk::set_delays(3000ms);
                const bool kept = Game().save().kept;
                return std::string(kept ? "kept " : "not kept ") + std::to_string(now());
            }
            std::this_thread::sleep_for(500ms);  // the save is in its flush by then
            const auto start = now();
            HighScoreTable table;
            const bool read = Read_Recordes(table);
            return std::string(read ? "read " : "unread ") + std::to_string(now() - start) + " " +
                   std::to_string(now());
        },
        false, 30s);
    ASSERT_TRUE(runs[0].finished && runs[1].finished);
    long long savedAt = 0, took = 0, readAt = 0;
    ASSERT_EQ(std::sscanf(runs[0].report.c_str(), "kept %lld", &savedAt), 1) << runs[0].report;
    ASSERT_EQ(std::sscanf(runs[1].report.c_str(), "read %lld %lld", &took, &readAt), 2) << runs[1].report;
    EXPECT_LT(took, 1000) << "the read waited for the flush";
    EXPECT_LT(readAt, savedAt) << "the read did not fall within the save, so this shows nothing";
}

INSTANTIATE_TEST_SUITE_P(Saves, ReadersDuringASlowFlush, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "InPlace" : "Replaced"); });

// A table of lines that all look alike, so that a read taken in the middle of
// a rewrite shows: "S1009.....1009" down to "S1000.....1000".
std::string line_for(int score) { return "S" + std::to_string(score) + "....." + std::to_string(score) + "\n"; }

// What a read mixed from two tables breaks: consecutive scores, each with its own name.
bool whole(const HighScoreTable& table) {
    for (int i = 0; i < 10; ++i) {
        const int score = table.entry[0].score - i;
        if (table.entry[i].score != score || name_of(table.entry[i]) + std::to_string(score) + "\n" != line_for(score))
            return false;
    }
    return true;
}

TEST(Readers, NeverSeeAnInPlaceRewriteHalfDone) {
    Scratch dir;
    std::string table;
    for (int score = 1009; score >= 1000; --score) table += line_for(score);
    dir.write(kFile, table);
    ASSERT_EQ(link(kFile, "docs/copy.dat"), 0);  // rewritten in place
    constexpr int kRewrites = 10, kLast = 1010 + kRewrites - 1;
    // The writer's rewrites are drawn out: a few bytes at a time, each after
    // a pause. The reader reads until it has seen the last one.
    const std::vector<ChildRun> runs = run_together(
        2,
        [](int who) -> std::string {
            if (who == 0) {
                Faults pieces;
                pieces.shortWrite = 7;
                arm_faults(pieces);
                slow_disk::set_delays(0ms, 1ms);
                for (int score = 1010; score <= kLast; ++score) {
                    const char name[10] = {'S', char('0' + score / 1000), char('0' + score / 100 % 10),
                                           char('0' + score / 10 % 10), char('0' + score % 10)};
                    if (!Write_Recordes(HighScoreTable{}, 0, name, 5, score).kept) return "a write failed";
                    std::this_thread::sleep_for(20ms);  // players between their records
                }
                return "written";
            }
            int reads = 0, failed = 0, mixed = 0;
            for (bool last = false; !last; ++reads) {
                HighScoreTable seen;
                if (!Read_Recordes(seen)) {
                    ++failed;
                } else if (!whole(seen)) {
                    ++mixed;
                } else {
                    last = seen.entry[0].score == kLast;
                }
            }
            return "reads " + std::to_string(reads) + " failed " + std::to_string(failed) + " mixed " +
                   std::to_string(mixed);
        },
        false, 60s);
    ASSERT_TRUE(runs[0].finished && runs[1].finished) << "a writer or a reader hung";
    EXPECT_EQ(runs[0].report, "written");
    int reads = 0, failed = 0, mixed = 0;
    ASSERT_EQ(std::sscanf(runs[1].report.c_str(), "reads %d failed %d mixed %d", &reads, &failed, &mixed), 3);
    EXPECT_GE(reads, kRewrites) << "too few reads to race with the rewrites";
    EXPECT_EQ(failed, 0) << "a read during a rewrite took the table for damaged";
    EXPECT_EQ(mixed, 0) << "a read saw a rewrite half done";
}

// --- several games at once

// Record r of game g: a name of its own and a score above the table's, so
// that every record enters.
struct Record {
    std::string name;  // ten characters
    int score;
};
Record record_of(int game, int r) {
    return {"g" + std::to_string(game) + "r" + std::to_string(r) + "......", 1000 + 10 * game + r};
}

// Each game saves its records one after another, and reports for each
// whether it was told the record was kept: "k" or "n".
std::string save_records(int game, int records) {
    std::string told;
    for (int r = 0; r < records; ++r) {
        const Record record = record_of(game, r);
        HighScoreTable table;
        if (!Read_Recordes(table)) return told + "unreadable";
        const int place = Find_Place(table, record.score);
        told += Write_Recordes(table, place, record.name.c_str(), 10, record.score).kept ? "k" : "n";
    }
    return told;
}

// Every record the game was told was kept is in the file, each at its score's
// place; none it was told was not kept is there.
void expect_as_told(const std::vector<ChildRun>& runs, int records) {
    HighScoreTable table;
    ASSERT_TRUE(Read_Recordes(table));
    std::map<std::string, int> inFile;
    for (int i = 0; i < 10; ++i) {
        inFile[name_of(table.entry[i])] = table.entry[i].score;
        if (i > 0) {
            EXPECT_GE(table.entry[i - 1].score, table.entry[i].score) << "out of order at " << i;
        }
    }
    for (std::size_t g = 0; g < runs.size(); ++g) {
        ASSERT_TRUE(runs[g].finished) << "game " << g << " hung";
        ASSERT_EQ(runs[g].report.size(), static_cast<std::size_t>(records)) << "game " << g << ": " << runs[g].report;
        for (int r = 0; r < records; ++r) {
            const Record record = record_of(static_cast<int>(g), r);
            const bool told = runs[g].report[static_cast<std::size_t>(r)] == 'k';
            const auto found = inFile.find(record.name);
            EXPECT_EQ(found != inFile.end(), told)
                << record.name << (told ? " was told kept and is missing" : " was told not kept and is there");
            if (found != inFile.end()) {
                EXPECT_EQ(found->second, record.score);
            }
        }
    }
}

// Ten low entries: all the records of a test enter, and none pushes another out.
std::string low_table() {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "low" + std::to_string(i) + "......" + std::to_string(100 - i) + "\n";
    return text;
}

struct SlowCase {
    const char* what;
    std::chrono::milliseconds flush;
    int games, records;
};
void PrintTo(const SlowCase& c, std::ostream* out) { *out << c.what; }

class SlowDisk : public ::testing::TestWithParam<SlowCase> {
protected:
    Scratch dir;
};

// With every flush slowed, the games queue for the lock for longer than a
// save takes on a sound disk, some of them longer than the lock's wait.
TEST_P(SlowDisk, EveryRecordIsKeptOrToldNotKept) {
    const SlowCase& c = GetParam();
    dir.write(kFile, low_table());
    const std::vector<ChildRun> runs = run_together(
        c.games,
        [&](int game) {
            slow_disk::set_delays(c.flush);
            return save_records(game, c.records);
        },
        false, 60s);
    expect_as_told(runs, c.records);
    int kept = 0;
    for (const ChildRun& run : runs) kept += static_cast<int>(std::count(run.report.begin(), run.report.end(), 'k'));
    EXPECT_GE(kept, 1) << "no record kept at all";
}

// 600 ms a flush, two flushes a save: ten saves queue for 12 s. 6 s a flush:
// the first save holds the lock past every other game's wait.
INSTANTIATE_TEST_SUITE_P(Flushes, SlowDisk,
                         ::testing::Values(SlowCase{"FiveGamesTwoRecordsEach", 600ms, 5, 2},
                                           SlowCase{"AFlushLongerThanTheWait", 6000ms, 3, 1}),
                         [](const auto& info) { return std::string(info.param.what); });

// One table in two players' folders, by a hard link: each game locks its own
// folder, and only the lock on the file itself keeps them apart.
TEST(TwoFolders, SharingOneHardLinkedTableLoseNoRecord) {
    Scratch dir;
    dir.write(kFile, low_table());
    std::filesystem::create_directories("other/docs");
    ASSERT_EQ(link(kFile, "other/docs/Register_File.dat"), 0);
    const std::vector<ChildRun> runs = run_together(
        4,
        [](int game) {
            if (game % 2 == 1 && chdir("other") != 0) return std::string("no folder");
            slow_disk::set_delays(50ms);
            return save_records(game, 2);
        },
        false, 60s);
    expect_as_told(runs, 2);
    for (std::size_t g = 0; g < runs.size(); ++g) EXPECT_EQ(runs[g].report, "kk") << "game " << g;
    EXPECT_EQ(dir.read("other/docs/Register_File.dat"), dir.read(kFile));
}

// A network disk, which locks no folder: every game rewrites the table in
// place under the file's lock alone, and none loses a record.
TEST(NoFolderLocks, TheGamesRewriteInPlaceAndLoseNoRecord) {
    Scratch dir;
    dir.write(kFile, low_table());
    struct stat before;
    ASSERT_EQ(stat(kFile, &before), 0);
    const std::vector<ChildRun> runs = run_together(
        4,
        [](int game) {
            slow_disk::refuse_folder_locks(true);
            slow_disk::set_delays(50ms);
            return save_records(game, 2);
        },
        false, 60s);
    expect_as_told(runs, 2);
    for (std::size_t g = 0; g < runs.size(); ++g) EXPECT_EQ(runs[g].report, "kk") << "game " << g;
    struct stat after;
    ASSERT_EQ(stat(kFile, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced without the folder's lock";
}

// A first start on such a disk: the table is made all the same, whole, under
// a name of its own first.
TEST(NoFolderLocks, AMissingTableIsMadeWhole) {
    Scratch dir;
    dir.remove(kFile);
    slow_disk::refuse_folder_locks(true);
    const bool made = rewrite_file(kFile, 64 * 1024, [](const std::string* bytes) {
        return bytes ? std::nullopt : std::optional<std::string>(kFruitTable);
    });
    slow_disk::refuse_folder_locks(false);
    EXPECT_TRUE(made);
    EXPECT_EQ(dir.read(kFile), kFruitTable);
    EXPECT_EQ(dir.docs(), "Register_File.dat");
}

// Two processes that read the table, wait for each other, and write at once.
TEST(TwoProcesses, WritingAtOnceKeepBothRecords) {
    Scratch dir;
    const char expected[] =
        "APPLE.....900\nBANANA....750\nCHERRY....600\nbbbb......451\nDATE......450\n"
        "ELDER.....450\naaaa......450\nFIG.......300\nGRAPE.....200\nKIWI......150\n";
    for (int round = 0; round < 10; ++round) {
        dir.write(kFile, kFruitTable);
        int ready[2], go[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go), 0);
        pid_t games[2];
        for (int g = 0; g < 2; ++g) {
            games[g] = fork();
            ASSERT_GE(games[g], 0);
            if (games[g] == 0) {
                close(ready[0]);
                close(go[1]);
                HighScoreTable table;
                if (!Read_Recordes(table)) _exit(2);
                const int score = 450 + g;
                const int place = Find_Place(table, score);
                char c = 'r';
                if (write(ready[1], &c, 1) != 1) _exit(3);
                if (read(go[0], &c, 1) != 0) _exit(3);  // both go on when the pipe is closed
                const char name[10] = {"ab"[g], "ab"[g], "ab"[g], "ab"[g]};
                _exit(Write_Recordes(table, place, name, 4, score).kept ? 0 : 1);
            }
        }
        close(ready[1]);
        close(go[0]);
        char both[2];
        EXPECT_EQ(read(ready[0], both, 1) + read(ready[0], both + 1, 1), 2) << "both games read the table first";
        close(ready[0]);
        close(go[1]);
        for (pid_t pid : games) {
            int status = -1;
            const auto end = Clock::now() + 10s;
            while (waitpid(pid, &status, WNOHANG) == 0 && Clock::now() < end) std::this_thread::sleep_for(5ms);
            if (Clock::now() >= end) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        ASSERT_EQ(dir.read(kFile), expected) << "round " << round;
    }
}

// --- leftovers

TEST(StaleTemporaries, AWriteRemovesItsOwnLeftoversAndNothingElse) {
    std::string why;
    if (!can_run_unprivileged(why)) GTEST_SKIP() << why;
    Scratch dir;
    for (const char* name :
         {".tiro-ao-balao-tmp-a1B2c3", ".tiro-ao-balao-tmp-ZZZZZZ", ".tiro-ao-balao-tmp-000000",
          // the player's own, and names near the temporary files' own
          "Register_File.dat.backup", "Register_File.dat.241224", "Register_File.dat.old001",
          "Register_File.dat.a1B2c3", ".tiro-ao-balao-tmp-12345", ".tiro-ao-balao-tmp-1234567",
          ".tiro-ao-balao-tmp-a1-2c3", "tiro-ao-balao-tmp-a1B2c3", ".tiro-ao-balao-tmp-a1B2c3.dat"}) {
        dir.write(std::string("docs/") + name, kFruitTable);
    }
    std::filesystem::create_directory("docs/.tiro-ao-balao-tmp-folder");
    std::filesystem::create_symlink("Register_File.dat", "docs/.tiro-ao-balao-tmp-link01");
    dir.write("docs/.tiro-ao-balao-tmp-nobody", "another user's write, under way or not");
    ASSERT_EQ(chown("docs/.tiro-ao-balao-tmp-nobody", nobody_uid(), nogroup_gid()), 0);
    const Game game;
    EXPECT_TRUE(game.save().kept);
    EXPECT_EQ(dir.docs(),
              ".tiro-ao-balao-tmp-12345 .tiro-ao-balao-tmp-1234567 .tiro-ao-balao-tmp-a1-2c3 "
              ".tiro-ao-balao-tmp-a1B2c3.dat .tiro-ao-balao-tmp-folder .tiro-ao-balao-tmp-link01 "
              ".tiro-ao-balao-tmp-nobody Register_File.dat Register_File.dat.241224 Register_File.dat.a1B2c3 "
              "Register_File.dat.backup Register_File.dat.old001 tiro-ao-balao-tmp-a1B2c3");
    EXPECT_EQ(dir.read(kFile).substr(70, 14), "pear......450\n");
}

TEST(InPlaceRewrite, AFullDiskStopsItBeforeAnythingChanges) {
    Scratch dir;
    ASSERT_EQ(link(kFile, "docs/copy.dat"), 0);  // no rename: the other name would lose the table
    const char name[10] = {'N', 'E', 'W'};
    Faults full;
    full.fallocateCall = 1;
    full.error = ENOSPC;
    arm_faults(full);
    const SavedRecord saved = Write_Recordes(read_now(), 0, name, 3, 99999);
    arm_faults({});
    EXPECT_FALSE(saved.kept) << "a longer table needs room first";
    EXPECT_EQ(dir.read(kFile), kFruitTable);
    EXPECT_EQ(dir.docs(), "Register_File.dat copy.dat");
}

}  // namespace
