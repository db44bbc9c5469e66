// Two games writing one table: the writers' lock, the table read again under
// it, and the leftovers of killed writes.
#include "scores/high_score_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "scratch.h"
#include "seams.h"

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
    bool save() {
        char name[10] = {'p', 'e', 'a', 'r'};
        return Write_Recordes(table, place, name, 4, 450);
    }
};

TEST(TwoWriters, AnotherGamesRecordSavedDuringTheEntryStays) {
    Scratch dir;
    Game game;
    ASSERT_EQ(game.place, 5);
    {  // the other game, start to end, while this one takes its name
        Game other;
        char name[10] = {'O', 'T', 'H', 'E', 'R'};
        ASSERT_TRUE(Write_Recordes(other.table, other.place, name, 5, 460));
    }
    ASSERT_EQ(dir.read(kFile), kOtherSaved);
    EXPECT_TRUE(game.save());
    EXPECT_EQ(dir.read(kFile), kBothSaved);
    EXPECT_EQ(game.place, 6) << "the place found again in the table read under the lock";
    EXPECT_EQ(name_of(game.table.entry[3]), "OTHER.....") << "the table as written";
    EXPECT_EQ(name_of(game.table.entry[9]), "LIME......");
}

TEST(TwoWriters, AScoreThatNoLongerEntersIsNotWritten) {
    Scratch dir;
    Game game;
    std::string better;
    for (int i = 0; i < 10; ++i) better += "TOP" + std::to_string(i) + "......" + std::to_string(1000 - i) + "\n";
    dir.write(kFile, better);
    EXPECT_TRUE(game.save()) << "no failure: there is nothing to keep";
    EXPECT_EQ(game.place, 15);
    EXPECT_EQ(dir.read(kFile), better);
    EXPECT_EQ(name_of(game.table.entry[0]), "TOP0......") << "the table as it now stands";
    EXPECT_EQ(game.table.entry[9].score, 991);
}

TEST(TwoWriters, ATableThatNoLongerReadsGivesWayToTheOneReadBefore) {
    Scratch dir;
    Game game;
    dir.write(kFile, "damaged");
    EXPECT_TRUE(game.save());
    EXPECT_EQ(game.place, 5);
    EXPECT_EQ(dir.read(kFile),
              "APPLE.....900\nBANANA....750\nCHERRY....600\nDATE......450\nELDER.....450\n"
              "pear......450\nFIG.......300\nGRAPE.....200\nKIWI......150\nLIME......100\n");
}

// Another writer's lock, taken as every writer takes it: on the table's folder.
int hold_lock() {
    const int folder = open("docs", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(folder, 0);
    EXPECT_EQ(flock(folder, LOCK_EX), 0);
    return folder;
}

TEST(WritersLock, AWriteWaitsForTheLockThenReadsTheTableAgain) {
    Scratch dir;
    Game game;
    const int lock = hold_lock();
    std::atomic<bool> done{false};
    bool kept = false;
    std::thread writer([&] {
        kept = game.save();
        done = true;
    });
    // A fixed wait, for something that must not happen: no write while the
    // other writer holds the lock.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(done) << "wrote while another writer held the lock";
    EXPECT_EQ(dir.read(kFile), kFruitTable);
    dir.write(kFile, kOtherSaved);  // what the other writer saved under its lock
    close(lock);
    writer.join();
    EXPECT_TRUE(kept);
    EXPECT_EQ(dir.read(kFile), kBothSaved);
}

TEST(WritersLock, ALockNeverGivenUpDelaysTheWriteButDoesNotStopIt) {
    Scratch dir;
    Game game;
    dir.write("docs/Register_File.dat.a1B2c3", "left by a killed write");
    const int lock = hold_lock();
    const auto start = Clock::now();
    EXPECT_TRUE(game.save());
    const auto waited = Clock::now() - start;
    close(lock);
    EXPECT_GE(waited, 1s) << "did not wait for the lock at all";
    EXPECT_LE(waited, 10s);
    EXPECT_EQ(dir.read(kFile).substr(70, 14), "pear......450\n");
    EXPECT_EQ(dir.docs(), "Register_File.dat Register_File.dat.a1B2c3") << "without the lock nothing is removed";
}

// Two processes that read the table, wait for each other, and write at once.
TEST(WritersLock, TwoProcessesWritingAtOnceKeepBothRecords) {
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
                int place = Find_Place(table, score);
                char c = 'r';
                if (write(ready[1], &c, 1) != 1) _exit(3);
                if (read(go[0], &c, 1) != 0) _exit(3);  // both go on when the pipe is closed
                char name[10] = {"ab"[g], "ab"[g], "ab"[g], "ab"[g]};
                _exit(Write_Recordes(table, place, name, 4, score) ? 0 : 1);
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

TEST(StaleTemporaries, AWriteRemovesItsOwnLeftoversAndNothingElse) {
    Scratch dir;
    for (const char* name : {"Register_File.dat.a1B2c3", "Register_File.dat.ZZZZZZ", "Register_File.dat.000000",
                             "Register_File.dat.bak", "Register_File.dat.12345", "Register_File.dat.1234567",
                             "Register_File.dat.a1-2c3", "Register_File.datXa1B2c3", "other.XXXXXX",
                             "other.dat.a1B2c3"}) {
        dir.write(std::string("docs/") + name, kFruitTable);
    }
    std::filesystem::create_directory("docs/Register_File.dat.folder");
    std::filesystem::create_symlink("Register_File.dat", "docs/Register_File.dat.link01");
    Game game;
    EXPECT_TRUE(game.save());
    EXPECT_EQ(dir.docs(),
              "Register_File.dat Register_File.dat.12345 Register_File.dat.1234567 Register_File.dat.a1-2c3 "
              "Register_File.dat.bak Register_File.dat.folder Register_File.dat.link01 Register_File.datXa1B2c3 "
              "other.XXXXXX other.dat.a1B2c3");
    EXPECT_EQ(dir.read(kFile).substr(70, 14), "pear......450\n");
}

TEST(InPlaceRewrite, AFullDiskStopsItBeforeAnythingChanges) {
    Scratch dir;
    ASSERT_EQ(link(kFile, "docs/copy.dat"), 0);  // no rename: the other name would lose the table
    HighScoreTable table = read_now();
    int place = 0;
    char name[10] = {'N', 'E', 'W'};
    Faults full;
    full.fallocateCall = 1;
    full.error = ENOSPC;
    arm_faults(full);
    EXPECT_FALSE(Write_Recordes(table, place, name, 3, 99999)) << "a longer table needs room first";
    arm_faults({});
    EXPECT_EQ(dir.read(kFile), kFruitTable);
    EXPECT_EQ(dir.docs(), "Register_File.dat copy.dat");
}

}  // namespace
