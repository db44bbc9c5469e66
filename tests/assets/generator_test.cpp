// The asset generator run into a folder of the test's own, where one of its
// files cannot be written: it must stop at once with that file's name and a
// failure status, which stops the build, instead of carrying on to a game
// folder with a truncated picture, sound, tune or table in it.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;  // the exit status, -1 when it did not exit
    std::string errors;
};

class Generator : public ::testing::Test {
protected:
    Generator() {
        char name[] = "/tmp/assetgen-test-XXXXXX";
        root_ = mkdtemp(name);
        out_ = root_ / "game";
        for (const char* folder : {"images", "sounds", "docs"}) fs::create_directories(out_ / folder);
        // A copy of its own: the build tree may lie in a folder nobody cannot enter.
        program_ = root_ / "assetgen";
        fs::copy_file(ASSETGEN, program_);
    }
    ~Generator() override { fs::remove_all(root_); }

    // assetgen OUT ICONS; as nobody:nogroup when `unprivileged`.
    Outcome generate(bool unprivileged = false) const {
        const std::string errorsFile = (root_ / "stderr").string();
        const pid_t child = fork();
        if (child == 0) {
            if (!std::freopen(errorsFile.c_str(), "w", stderr)) _exit(127);
            if (unprivileged && !become_nobody()) _exit(126);
            execl(program_.c_str(), program_.c_str(), out_.c_str(), icons().c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        Outcome outcome;
        int how = 0;
        if (child > 0 && waitpid(child, &how, 0) == child && WIFEXITED(how))
            outcome.status = WEXITSTATUS(how);
        std::ifstream in(errorsFile);
        outcome.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return outcome;
    }

    // What `generate` must say of the file `relative` of the game folder.
    std::string refusal(const std::string& relative, const std::string& reason) const {
        return "assetgen: cannot write " + (out_ / relative).string() + ": " + reason + "\n";
    }

    fs::path icons() const { return root_ / "icons"; }

    // Everything the unprivileged run may write, but the folder `readOnly`.
    void give_to_nobody(const fs::path& readOnly) const {
        for (const fs::path& p : {root_, out_, out_ / "images", out_ / "sounds", out_ / "docs"}) {
            if (p == readOnly) continue;
            ASSERT_EQ(chown(p.c_str(), nobody()->pw_uid, nogroup()->gr_gid), 0) << p;
        }
        ASSERT_EQ(chmod(readOnly.c_str(), 0555), 0);
    }

    static const passwd* nobody() { return getpwnam("nobody"); }
    static const group* nogroup() { return getgrnam("nogroup"); }

    fs::path root_, out_;
    fs::path program_;

private:
    static bool become_nobody() {
        return nobody() && nogroup() && setgroups(0, nullptr) == 0 && setgid(nogroup()->gr_gid) == 0 &&
               setuid(nobody()->pw_uid) == 0;
    }
};

TEST_F(Generator, WritesEverythingQuietlyIntoAFolderThatTakesIt) {
    const Outcome run = generate();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(fs::is_regular_file(out_ / "docs/Register_File.dat"));
    EXPECT_TRUE(fs::is_directory(icons()));
}

struct FullDisk {
    const char* file;  // one written by each of the writers
};
void PrintTo(const FullDisk& c, std::ostream* out) { *out << c.file; }

class GeneratorOnAFullDisk : public Generator, public ::testing::WithParamInterface<FullDisk> {};

// The file is a link to /dev/full, which takes no byte: every write to it
// fails as on a disk with no space left.
TEST_P(GeneratorOnAFullDisk, StopsAtTheFileWithItsName) {
    const fs::path file = out_ / GetParam().file;
    fs::create_symlink("/dev/full", file);
    const Outcome run = generate();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, refusal(GetParam().file, "No space left on device"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << "what was written of it is removed";
    EXPECT_FALSE(fs::exists(icons())) << "the generator went on after the failed write";
}

INSTANTIATE_TEST_SUITE_P(EachWriter, GeneratorOnAFullDisk,
                         ::testing::Values(FullDisk{"images/sky.bmp"}, FullDisk{"sounds/Blow4.wav"},
                                           FullDisk{"sounds/knowyourenemy.mid"},
                                           FullDisk{"docs/Register_File.dat"}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& c : name) {
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// Root writes into any folder, so the generator runs as nobody there.
TEST_F(Generator, StopsAtTheFirstFileOfAReadOnlyFolder) {
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_TRUE(nobody() && nogroup()) << "no user nobody:nogroup to run the generator as";
        ASSERT_NO_FATAL_FAILURE(give_to_nobody(out_ / "docs"));
    } else {
        ASSERT_EQ(chmod((out_ / "docs").c_str(), 0555), 0);
    }
    const Outcome run = generate(root);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, refusal("docs/Register_File.dat", "Permission denied"));
    EXPECT_TRUE(fs::is_regular_file(out_ / "sounds/dbz2-fim.mid")) << "the files before it are written";
    EXPECT_FALSE(fs::exists(icons()));
}

}  // namespace
