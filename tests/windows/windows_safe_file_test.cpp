// The safe write of the high-score file on Windows (shell/safe_file_windows.cpp),
// step by step under Wine through safe_file_check.exe, its files checked from
// Linux: line ends, a read-only file, a hidden one, a file with two names, a
// link, a full disk, the copies left by a killed game and a replace cut short,
// the order of the replace's steps, and the lock between two games.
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
    // its output goes to `output`, with Wine's relay trace of the calls that
    // `traced` names, if any.
    pid_t start(const std::string& step, const std::string& file, const std::string& extra, std::string& output,
                const std::string& traced = "") {
        std::vector<std::string> args = {WINE, WINDOWS_CHECKS "/safe_file_check.exe", step, windows_name(file)};
        if (!extra.empty()) args.push_back(extra);
        output = prefix.root() + "/" + step + "-" + std::to_string(++checks) + ".out";
        auto env = prefix.environment();
        env.emplace_back("DISPLAY", "");
        if (!traced.empty()) {
            const e2e::ExitStatus set = prefix.run(
                {"reg", "add", "HKCU\\Software\\Wine\\Debug", "/v", "RelayInclude", "/t", "REG_SZ", "/d", traced, "/f"});
            EXPECT_TRUE(set.finished && set.code == 0) << "the relay trace was not set up";
            env.emplace_back("WINEDEBUG", "-all,+relay");
        }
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

    Outcome check(const std::string& step, const std::string& file, const std::string& extra = "",
                  const std::string& traced = "") {
        std::string output;
        const pid_t pid = start(step, file, extra, output, traced);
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

// The calls of a relay trace, each with the file name (the last part) of its
// first text argument: "MoveFileExW Register_File.dat".
std::vector<std::string> calls(const std::string& trace) {
    std::vector<std::string> found;
    const std::string call = "Call KERNEL32.";
    for (std::size_t at = trace.find(call); at != std::string::npos; at = trace.find(call, at + 1)) {
        const std::size_t name = at + call.size(), open = trace.find('(', name);
        std::string entry = trace.substr(name, open - name);
        const std::size_t text = trace.find("L\"", open), end = trace.find('\n', open);
        if (text != std::string::npos && text < end) {
            const std::string path = trace.substr(text + 2, trace.find('"', text + 2) - text - 2);
            entry += " " + path.substr(path.find_last_of('\\') + 1);
        }
        found.push_back(entry);
    }
    return found;
}

// The new table is written and flushed under its temporary name, marked as
// the old one is (hidden), and then put in place in steps that leave a whole
// table at every moment: the old one moved to a backup name of ours, the new
// one into its place, the backup removed.
TEST_F(WindowsSafeFile, AReplaceKeepsTheOldTableUntilTheNewOneIsInPlaceAndItsAttributes) {
    write(table, kTable);
    ASSERT_EQ(check("hide", table).code, 0);
    const Outcome written = check("write", table, "TIRO......90\\n", "kernel32.WriteFile;kernel32.FlushFileBuffers;"
                                  "kernel32.MoveFileExW;kernel32.DeleteFileW;kernel32.ReplaceFileW");
    EXPECT_EQ(written.code, 0);
    EXPECT_EQ(file_bytes(table), "TIRO......90\r\n");
    EXPECT_EQ(check("attributes", table).output, "hidden\n") << "the attribute went with the old file";
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"Register_File.dat", "Register_File.dat.lock"}));
    std::vector<std::string> steps;
    for (const std::string& c : calls(written.output)) {
        if (c.rfind("WriteFile", 0) == 0 && !steps.empty() && steps.back() == "WriteFile") continue;
        steps.push_back(c.rfind("MoveFileExW .tiro-ao-balao-tmp-", 0) == 0 ? "MoveFileExW .tiro-ao-balao-tmp-" : c);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"WriteFile", "FlushFileBuffers", "MoveFileExW Register_File.dat",
                                               "MoveFileExW .tiro-ao-balao-tmp-",
                                               "DeleteFileW .tiro-ao-balao-old-Register_File.dat"}))
        << written.output;
}

// Whatever step a killed save stopped at, the next save (or a first start)
// finds a whole table: the old one back from its backup when the new one was
// not yet in place, never the fresh one.
TEST_F(WindowsSafeFile, AReplaceCutShortAtAnyStepIsFinishedOrUndone) {
    const std::string backup = folder + "/.tiro-ao-balao-old-Register_File.dat";
    const std::string temporary = folder + "/.tiro-ao-balao-tmp-q1W2e3";
    struct State {
        const char* what;
        bool table, backup, temporary;
        const char* step;  // "clean": a save; "fill": a first start
        std::string kept;
    };
    for (const State& s : {State{"WhileTheNewOneIsWritten", true, false, true, "clean", kTable},
                           State{"BetweenTheTwoMoves", false, true, true, "clean", kTable},
                           State{"BeforeTheBackupIsRemoved", true, true, false, "clean", "TIRO......90\r\n"},
                           State{"BetweenTheMovesAtAFirstStart", false, true, true, "fill", kTable}}) {
        SCOPED_TRACE(s.what);
        for (const std::string& file : {table, backup, temporary}) fs::remove(file);
        if (s.table) write(table, s.backup ? "TIRO......90\r\n" : kTable);
        if (s.backup) write(backup, kTable);
        if (s.temporary) write(temporary, "TIRO......90\r\n");
        EXPECT_EQ(check(s.step, table, std::string(s.step) == "fill" ? "FRESCO....5\\n" : "").code, 0);
        EXPECT_EQ(file_bytes(table), s.kept);
        EXPECT_EQ(names_in(folder), (std::set<std::string>{"Register_File.dat", "Register_File.dat.lock"}));
    }
}

// A table kept through a link: the file it names is written, the link stays.
TEST_F(WindowsSafeFile, ALinkedTableIsWrittenWhereTheLinkPoints) {
    const std::string elsewhere = folder + "/noutro lugar";
    fs::create_directories(elsewhere);
    const std::string real = elsewhere + "/recordes.dat";
    write(real, kTable);
    fs::create_symlink(real, table);
    EXPECT_EQ(check("write", table, "TIRO......90\\n").code, 0);
    EXPECT_TRUE(fs::is_symlink(table));
    EXPECT_EQ(fs::read_symlink(table), real);
    EXPECT_EQ(file_bytes(real), "TIRO......90\r\n");
}

// A table from Linux (LF) with a second name grows when it is rewritten in
// place with Windows' line ends: where no space can be reserved for it
// (Wine), the disk's free space is asked instead, and the record is kept.
TEST_F(WindowsSafeFile, ALongerTableWithASecondNameIsKept) {
    write(table, kTable);
    const std::string other = folder + "/copia.dat";
    ASSERT_EQ(link(table.c_str(), other.c_str()), 0);
    EXPECT_EQ(check("write", table, "TIRO......90\\nMARIA.....300\\nJOAO......250\\nZECA......10\\n").code, 0);
    const std::string kept = "TIRO......90\r\nMARIA.....300\r\nJOAO......250\r\nZECA......10\r\n";
    EXPECT_EQ(file_bytes(table), kept);
    EXPECT_EQ(file_bytes(other), kept);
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
