// The safe write of the high-score file on Windows (shell/safe_file_windows.cpp),
// step by step under Wine through safe_file_check.exe, its files checked from
// Linux: line ends, a read-only file, a file with two names, a full disk, the
// temporary copies left by a killed game, and the lock between two games.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "text_files.h"
#include "wine_game.h"

namespace {

namespace fs = std::filesystem;

const char kTable[] = "MARIA.....300\nJOAO......250\nZECA......10\n";

struct Outcome {
    int code = -1;
    std::string output;
};

// A folder of the test's own, its files named as Windows names them (Z: is /).
class WindowsSafeFile : public testing::Test {
protected:
    WindowsSafeFile() {
        char pattern[] = "/tmp/tiro-safe-file-XXXXXX";
        if (mkdtemp(pattern)) folder = pattern;
        table = folder + "/Register_File.dat";
    }
    ~WindowsSafeFile() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    static std::string windows_name(const std::string& unix) {
        std::string name = "Z:" + unix;
        std::replace(name.begin(), name.end(), '/', '\\');
        return name;
    }

    void write(const std::string& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good()) << file;
    }

    // Starts safe_file_check.exe STEP TABLE [EXTRA] in this test's prefix;
    // its output goes to `output`.
    pid_t start(const std::string& step, const std::string& file, const std::string& extra, std::string& output) {
        std::vector<std::string> args = {WINE, SAFE_FILE_CHECK, step, windows_name(file)};
        if (!extra.empty()) args.push_back(extra);
        output = prefix.root() + "/" + step + "-" + std::to_string(++checks) + ".out";
        auto env = prefix.environment();
        env.emplace_back("DISPLAY", "");
        return e2e::start({args, env, "", output});
    }

    // Whether the output comes to hold `text` within a minute.
    static bool shows(const std::string& output, const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (file_bytes(output).find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    static int finish(pid_t pid) {
        const e2e::ExitStatus status = e2e::waitFor(pid, e2e::Millis(60000));
        return status.finished ? status.code : -1;
    }

    Outcome check(const std::string& step, const std::string& file, const std::string& extra = "") {
        std::string output;
        const pid_t pid = start(step, file, extra, output);
        Outcome outcome;
        outcome.code = finish(pid);
        outcome.output = file_bytes(output);
        return outcome;
    }

    // The names in a folder.
    static std::set<std::string> names_in(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    wine::Prefix prefix;
    int checks = 0;  // the check programs started, each with an output file of its own
    std::string folder;
    std::string table;
};

TEST_F(WindowsSafeFile, ANewTableReplacesTheOldOneWithCrLfLineEndsAndNothingBeside) {
    write(table, kTable);
    EXPECT_EQ(check("read", table).output, kTable) << "a table from Linux reads as it is";
    const Outcome written = check("write", table, "TIRO......90\\nMARIA.....300\\n");
    EXPECT_EQ(written.code, 0);
    EXPECT_EQ(file_bytes(table), "TIRO......90\r\nMARIA.....300\r\n");
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"Register_File.dat", "Register_File.dat.lock"}))
        << "no temporary copy is left, only the writers' lock";
}

TEST_F(WindowsSafeFile, AMissingTableIsMade) {
    EXPECT_EQ(check("write", table, "ZECA......10\\n").code, 0);
    EXPECT_EQ(file_bytes(table), "ZECA......10\r\n");
}

TEST_F(WindowsSafeFile, AReadOnlyTableIsNeverWritten) {
    write(table, kTable);
    ASSERT_EQ(chmod(table.c_str(), 0444), 0);  // Windows sees the read-only attribute
    EXPECT_EQ(check("write", table, "TIRO......90\\n").code, 1);
    EXPECT_EQ(file_bytes(table), kTable);
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"Register_File.dat", "Register_File.dat.lock"}));
}

TEST_F(WindowsSafeFile, ATableWithASecondNameIsRewrittenInPlace) {
    write(table, kTable);
    const std::string other = folder + "/copia.dat";
    ASSERT_EQ(link(table.c_str(), other.c_str()), 0);
    struct stat before {};
    ASSERT_EQ(stat(table.c_str(), &before), 0);
    EXPECT_EQ(check("write", table, "TIRO......90\\n").code, 0);
    EXPECT_EQ(file_bytes(table), "TIRO......90\r\n");
    EXPECT_EQ(file_bytes(other), "TIRO......90\r\n") << "both names show the new table";
    struct stat after {};
    ASSERT_EQ(stat(table.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
}

TEST_F(WindowsSafeFile, AFullDiskKeepsTheOldTable) {
    const std::string disk = folder + "/disco";
    fs::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "a small disk needs a tmpfs mount, which this user may not make";
    }
    const std::string full = disk + "/Register_File.dat";
    write(full, kTable);
    {
        std::ofstream filler(disk + "/filler", std::ios::binary);
        const std::string block(1024, 'x');
        while (filler.write(block.data(), block.size())) filler.flush();
    }
    const std::string longer(2000, 'A');
    EXPECT_EQ(check("write", full, longer + "\\n").code, 1);
    EXPECT_EQ(file_bytes(full), kTable);
    EXPECT_EQ(names_in(disk),
              (std::set<std::string>{"Register_File.dat", "Register_File.dat.lock", "filler"}));
    umount(disk.c_str());
}

TEST_F(WindowsSafeFile, OnlyTheCopiesOfAKilledWriteAreRemovedUnderTheLock) {
    write(table, kTable);
    const std::vector<std::string> stale = {".tiro-ao-balao-tmp-a1B2c3", ".tiro-ao-balao-tmp-ZZZZZZ"};
    // The player's own copies, and names near the temporary shape.
    const std::vector<std::string> kept = {"Register_File.dat.backup",   "Register_File.dat.241224",
                                           "Register_File.dat.old001",   ".tiro-ao-balao-tmp-a1B2c",
                                           ".tiro-ao-balao-tmp-a1B2c3d", ".tiro-ao-balao-tmp-a1B-c3"};
    for (const std::string& name : stale) write(folder + "/" + name, "old");
    for (const std::string& name : kept) write(folder + "/" + name, "mine");
    fs::create_directory(folder + "/.tiro-ao-balao-tmp-pasta1");  // a folder is never removed
    EXPECT_EQ(check("clean", table).code, 0);
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert({"Register_File.dat", "Register_File.dat.lock", ".tiro-ao-balao-tmp-pasta1"});
    EXPECT_EQ(names_in(folder), expected);
}

// A second writer gets the lock only once the first has let go of it; one
// stuck with it for longer than a save may take keeps the second from writing
// at all, after about ten seconds.
TEST_F(WindowsSafeFile, TwoWritersTakeTurnsAndNoneWritesWithoutTheLock) {
    struct Case {
        int holdMs;
        bool locked;  // whether the second gets the lock
    };
    for (const Case c : {Case{2000, true}, Case{14000, false}}) {
        std::string out;
        const pid_t holder = start("hold", table, std::to_string(c.holdMs), out);
        ASSERT_GT(holder, 0);
        ASSERT_TRUE(shows(out, "locked\n")) << "the first took no lock";
        const Outcome second = check("lock", table);
        EXPECT_EQ(finish(holder), 0);
        const std::string held = file_bytes(out);
        const std::string released = held.substr(held.find("locked\n") + std::string("locked\n").size());
        long waited = -1;
        long long acquired = 0, let_go = 0;
        ASSERT_EQ(std::sscanf(second.output.c_str(), "waited %ld acquired %lld", &waited, &acquired), 2)
            << second.output;
        ASSERT_EQ(std::sscanf(released.c_str(), "released %lld", &let_go), 1) << released;
        EXPECT_EQ(second.code == 0, c.locked) << "holding " << c.holdMs << " ms";
        if (c.locked) {
            EXPECT_GE(acquired, let_go) << "the second had the lock before the first let go";
        } else {
            EXPECT_EQ(acquired, 0) << "went on without the lock";
            EXPECT_GE(waited, 9900) << "gave up early";
            EXPECT_LE(waited, 13000) << "waited too long for a stuck writer";
        }
    }
}

}  // namespace
