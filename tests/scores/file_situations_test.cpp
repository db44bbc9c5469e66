// The records screen against the high-score file as players' machines hold it:
// a link, a file shared by a group, a read-only file or folder, a full disk, a
// second hard link, and things that are no file at all. Each screen runs in a
// child process, as root or as nobody, so that a hang is a failure and the
// permissions are a player's.
#include "scores/records_screen.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "child.h"
#include "scratch.h"
#include "screen_text.h"
#include "seams.h"

namespace {

using std::chrono::milliseconds;

const char kFile[] = "docs/Register_File.dat";
// The fruit table after "pear" with 450.
const char kWritten[] =
    "APPLE.....900\nBANANA....750\nCHERRY....600\nDATE......450\nELDER.....450\n"
    "pear......450\nFIG.......300\nGRAPE.....200\nKIWI......150\nLIME......100\n";
const char kNotSaved[] =
    "   Ocorreu um erro ao gravar os Recordes!\n\n O novo recorde nao foi salvo em \"docs\\Register_File.dat\".";
const char kUnreadable[] =
    "\t        Erro na execucao dos Recordes!\n\n Arquivo de \"docs\\Register_File.dat\" esta corrompido ou nao "
    "existe.";

std::string here() { return std::filesystem::current_path().string(); }

// --- what a screen run in the child reports: its messages, and the rows shown in yellow

struct Shown {
    std::vector<std::string> messages;
    std::vector<std::string> yellowRows;  // "5 pear......|............450 "
};

std::string encode(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += item + '\x1f';
    return text;
}

std::vector<std::string> decode(const std::string& text) {
    std::vector<std::string> items;
    std::string::size_type from = 0;
    for (auto end = text.find('\x1f'); end != std::string::npos; end = text.find('\x1f', from)) {
        items.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return items;
}

struct ScreenRun {
    ChildRun child;
    Shown shown;
};

// The records screen in the child: in entry mode "pear" typed for 450 (with
// `meanwhile` run between the read and the name entry), in view mode no name.
ScreenRun records_in_child(bool unprivileged, bool viewOnly, const std::function<void()>& meanwhile = nullptr) {
    ScreenRun run;
    run.child = run_in_child(
        [&] {
            script = {{{}, {(KEY_ENTER << 8) | 13}}, {{}, {(KEY_P << 8) | 'p'}}, {{}, {(KEY_E << 8) | 'e'}},
                      {{}, {(KEY_A << 8) | 'a'}},    {{}, {(KEY_R << 8) | 'r'}}, {{KEY_ENTER}, {(KEY_ENTER << 8) | 13}}};
            onRest = [&](unsigned ms) {
                if (ms == 50 && meanwhile) meanwhile();
            };
            std::vector<std::string> rows;
            onWait = [&] {
                const int yellow = makecol(220, 220, 0);
                for (int r = 0; r < 10; ++r) {
                    const int y = 200 + 20 * r;
                    if (!has_colour(screen, 230, y, 300, 8, yellow)) continue;
                    rows.push_back(std::to_string(r) + " " + read_text(screen, 230, y, 10, 10, yellow) + "|" +
                                   read_text(screen, 330, y, 8, 16, yellow));
                }
            };
            Show_Recordes(450, viewOnly);
            return encode(messageTexts) + '\x1e' + encode(rows);
        },
        unprivileged);
    const std::string& report = run.child.report;
    const auto split = report.find('\x1e');
    if (split != std::string::npos) {
        run.shown.messages = decode(report.substr(0, split));
        run.shown.yellowRows = decode(report.substr(split + 1));
    }
    return run;
}

// --- the file's identity

struct Identity {
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    ino_t inode = 0;
    nlink_t links = 0;
};

Identity identity_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return {st.st_uid, st.st_gid, st.st_mode & 07777, st.st_ino, st.st_nlink};
}

// The value of an extended attribute; "" when it has none.
std::string attribute(const std::string& path, const std::string& name) {
    char value[4096];
    const ssize_t n = getxattr(path.c_str(), name.c_str(), value, sizeof value);
    return n > 0 ? std::string(value, static_cast<std::size_t>(n)) : "";
}

// The temporary files of a write beside `file`, which must all be gone.
std::vector<std::string> temporaries_beside(const std::string& file) {
    const std::filesystem::path p(file);
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(p.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".tiro-ao-balao-tmp-", 0) == 0 || name.rfind(p.filename().string() + ".", 0) == 0) {
            found.push_back(name);
        }
    }
    return found;
}

void change_owner(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
    ASSERT_EQ(chown(path.c_str(), uid, gid), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// --- the table of situations

enum class Who { ROOT, NOBODY };
uid_t uid_of(Who who) { return who == Who::ROOT ? 0 : nobody_uid(); }
gid_t gid_of(Who who) { return who == Who::ROOT ? 0 : nogroup_gid(); }

class FileSituation;

struct Situation {
    const char* what;
    bool unprivileged;  // the screen runs as nobody:nogroup
    // Prepares the scratch folder (as root); returns the path of the file
    // that holds the table, which is kFile unless a link leads elsewhere, or
    // "" with `skipped` set when the situation cannot be made here.
    std::function<std::string(FileSituation&)> setup;
    bool kept;
    Who owner, group;  // of the table's file afterwards
    mode_t mode;
    bool replaced;  // by a new file; else rewritten in place, or not at all
    nlink_t links;
};
void PrintTo(const Situation& s, std::ostream* out) { *out << s.what; }

class FileSituation : public ::testing::TestWithParam<Situation> {
protected:
    FileSituation() { chmod(here().c_str(), 0755); }  // nobody may enter the scratch folder
    ~FileSituation() override {
        if (!mounted.empty()) umount(mounted.c_str());
    }

public:
    // Moves the table to elsewhere/table.dat; returns its path.
    std::string move_elsewhere() {
        std::filesystem::create_directory("elsewhere");
        std::filesystem::rename(kFile, "elsewhere/table.dat");
        return "elsewhere/table.dat";
    }

    // docs/ on a small file system of its own, filled up but for the table.
    std::string fill_disk() {
        const std::string docs = here() + "/docs";
        if (mount("tmpfs", docs.c_str(), "tmpfs", 0, "size=64k") != 0) {
            skipped = std::string("cannot mount a small tmpfs here (") + std::strerror(errno) +
                      "); the fault-injected full disks of high_score_file_test stand in";
            return "";
        }
        mounted = docs;
        dir.write(kFile, kFruitTable);
        chmod(kFile, 0644);
        const int fd = open("docs/filler", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        const std::string byte(1, 'x');
        while (write(fd, byte.data(), 1) > 0) {
        }
        close(fd);
        return kFile;
    }

    // Gives the file an extended attribute, which must still be there after.
    void set_attribute(const std::string& file, const std::string& name, const std::string& value) {
        ASSERT_EQ(setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << name;
        attributes[name] = value;
    }

    Scratch dir;
    std::string mounted;
    std::string skipped;
    std::vector<std::string> links;      // symbolic links that must still be there, each "path -> target"
    std::vector<std::string> sameBytes;  // other names of the table's file
    std::map<std::string, std::string> attributes;
};

TEST_P(FileSituation, TheRecordIsKeptInTheSameFileOrToldOnce) {
    const Situation& s = GetParam();
    std::string why;
    if ((s.unprivileged || s.owner == Who::NOBODY || s.group == Who::NOBODY) && !can_run_unprivileged(why)) {
        GTEST_SKIP() << why;
    }
    ASSERT_EQ(chmod(kFile, 0644), 0);
    const std::string table = s.setup(*this);
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    if (HasFatalFailure()) return;
    const Identity before = identity_of(table);

    const ScreenRun run = records_in_child(s.unprivileged, false);

    ASSERT_TRUE(run.child.finished) << "the records screen hung";
    ASSERT_EQ(run.child.exitCode, 0);
    EXPECT_EQ(run.shown.messages, s.kept ? std::vector<std::string>{} : std::vector<std::string>{kNotSaved});
    EXPECT_EQ(run.shown.yellowRows, std::vector<std::string>{"5 pear......|............450 "})
        << "the new table is shown either way";
    EXPECT_EQ(dir.read(table), s.kept ? kWritten : kFruitTable);
    const Identity after = identity_of(table);
    EXPECT_EQ(after.uid, uid_of(s.owner));
    EXPECT_EQ(after.gid, gid_of(s.group));
    EXPECT_EQ(after.mode, s.mode);
    EXPECT_EQ(after.links, s.links);
    if (s.replaced) {
        EXPECT_NE(after.inode, before.inode) << "the file was not replaced by a new one";
    } else {
        EXPECT_EQ(after.inode, before.inode) << "the file was replaced by another";
    }
    for (const auto& [name, value] : attributes) EXPECT_EQ(attribute(table, name), value) << name;
    EXPECT_EQ(temporaries_beside(table), std::vector<std::string>{});
    EXPECT_EQ(temporaries_beside(kFile), std::vector<std::string>{});
    for (const std::string& name : sameBytes) EXPECT_EQ(dir.read(name), dir.read(table)) << name;
    for (const std::string& link : links) {
        const std::string path = link.substr(0, link.find(" -> "));
        std::error_code error;
        EXPECT_EQ(std::filesystem::read_symlink(path, error).string() + (error ? " (not a link)" : ""),
                  link.substr(link.find(" -> ") + 4))
            << path << " is still the same link";
    }
}

std::string plain(FileSituation&) {
    chmod(kFile, 0640);
    return kFile;
}

std::string relative_link(FileSituation& t) {
    const std::string table = t.move_elsewhere();
    symlink("../elsewhere/table.dat", kFile);
    t.links = {std::string(kFile) + " -> ../elsewhere/table.dat"};
    return table;
}

std::string absolute_link(FileSituation& t) {
    const std::string table = t.move_elsewhere();
    const std::string target = here() + "/" + table;
    symlink(target.c_str(), kFile);
    t.links = {std::string(kFile) + " -> " + target};
    return table;
}

std::string link_to_a_link(FileSituation& t) {
    const std::string table = t.move_elsewhere();
    symlink("../elsewhere/table.dat", "docs/middle.dat");
    symlink("middle.dat", kFile);
    t.links = {std::string(kFile) + " -> middle.dat", "docs/middle.dat -> ../elsewhere/table.dat"};
    return table;
}

std::string other_owner_and_group(FileSituation&) {
    change_owner(kFile, nobody_uid(), nogroup_gid(), 0664);
    return kFile;
}

// A table shared by a group the player is in, in a folder the player may write.
std::string shared_group_file(FileSituation&) {
    change_owner("docs", nobody_uid(), nogroup_gid(), 0755);
    change_owner(kFile, 0, nogroup_gid(), 0664);
    return kFile;
}

std::string read_only_file(FileSituation&) {
    change_owner("docs", nobody_uid(), nogroup_gid(), 0755);
    change_owner(kFile, nobody_uid(), nogroup_gid(), 0444);
    return kFile;
}

std::string read_only_folder(FileSituation&) {
    change_owner("docs", 0, 0, 0755);
    change_owner(kFile, nobody_uid(), nogroup_gid(), 0644);
    return kFile;
}

std::string two_hard_links(FileSituation& t) {
    link(kFile, "docs/copy.dat");
    t.sameBytes = {"docs/copy.dat"};
    return kFile;
}

std::string full_disk(FileSituation& t) { return t.fill_disk(); }

// A table of the player's own, in a group of theirs other than the one a new
// file gets.
std::string own_file_of_another_group(FileSituation&) {
    change_owner(kFile, 0, nogroup_gid(), 0664);
    return kFile;
}

std::string user_attribute(FileSituation& t) {
    t.set_attribute(kFile, "user.origin", "synced from the laptop");
    return kFile;
}

// An attribute the player may read but not set on a new file: the file is
// rewritten in place, attribute and all.
std::string attribute_not_to_be_copied(FileSituation& t) {
    change_owner("docs", nobody_uid(), nogroup_gid(), 0755);
    change_owner(kFile, nobody_uid(), nogroup_gid(), 0644);
    t.set_attribute(kFile, "security.tiro", "set by the administrator");
    t.set_attribute(kFile, "user.origin", "synced");
    return kFile;
}

// A name that, with anything added to it, would be longer than a name may be.
std::string link_to_a_long_name(FileSituation& t) {
    std::filesystem::create_directory("elsewhere");
    const std::string table = "elsewhere/" + std::string(245, 'r') + ".dat";  // 249 characters
    std::filesystem::rename(kFile, table);
    symlink(("../" + table).c_str(), kFile);
    t.links = {std::string(kFile) + " -> ../" + table};
    return table;
}

// A folder whose path is so long that no new file's name fits beside the
// table's: the file is rewritten in place.
std::string link_into_a_deep_folder(FileSituation& t) {
    std::string folder = here() + "/elsewhere";
    while (folder.size() + 1 < 4080) folder += "/" + std::string(std::min<std::size_t>(200, 4080 - folder.size() - 1), 'd');
    std::filesystem::create_directories(folder);
    const std::string table = folder + "/t.dat";  // 4085 or 4086 characters, of at most 4095
    std::filesystem::rename(kFile, table);
    symlink(table.c_str(), kFile);
    t.links = {std::string(kFile) + " -> " + table};
    return table;
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileSituation,
    ::testing::Values(
        Situation{"PlainFile", false, plain, true, Who::ROOT, Who::ROOT, 0640, true, 1},
        Situation{"RelativeLink", false, relative_link, true, Who::ROOT, Who::ROOT, 0644, true, 1},
        Situation{"AbsoluteLink", false, absolute_link, true, Who::ROOT, Who::ROOT, 0644, true, 1},
        Situation{"LinkToALink", false, link_to_a_link, true, Who::ROOT, Who::ROOT, 0644, true, 1},
        Situation{"LinkToALongName", false, link_to_a_long_name, true, Who::ROOT, Who::ROOT, 0644, true, 1},
        Situation{"LinkIntoADeepFolder", false, link_into_a_deep_folder, true, Who::ROOT, Who::ROOT, 0644, false, 1},
        Situation{"OtherOwnerAndGroup", false, other_owner_and_group, true, Who::NOBODY, Who::NOBODY, 0664, true,
                  1},
        Situation{"OwnFileOfAnotherGroup", false, own_file_of_another_group, true, Who::ROOT, Who::NOBODY, 0664,
                  true, 1},
        Situation{"SharedGroupFile", true, shared_group_file, true, Who::ROOT, Who::NOBODY, 0664, false, 1},
        Situation{"UserAttribute", false, user_attribute, true, Who::ROOT, Who::ROOT, 0644, true, 1},
        Situation{"AttributeNotToBeCopied", true, attribute_not_to_be_copied, true, Who::NOBODY, Who::NOBODY, 0644,
                  false, 1},
        Situation{"ReadOnlyFile", true, read_only_file, false, Who::NOBODY, Who::NOBODY, 0444, false, 1},
        Situation{"ReadOnlyFolder", true, read_only_folder, true, Who::NOBODY, Who::NOBODY, 0644, false, 1},
        Situation{"TwoHardLinks", false, two_hard_links, true, Who::ROOT, Who::ROOT, 0644, false, 2},
        Situation{"FullDisk", false, full_disk, false, Who::ROOT, Who::ROOT, 0644, false, 1}),
    [](const auto& info) { return std::string(info.param.what); });

// --- a table shared with another player by an access list

TEST(AccessList, BothPlayersRecordsAreKeptAndTheListStays) {
    std::string why;
    if (!can_run_unprivileged(why)) GTEST_SKIP() << why;
    Scratch dir;
    chmod(here().c_str(), 0755);
    ASSERT_EQ(chmod(kFile, 0644), 0);
    // The folder is the player's alone: nobody may write the file, not add one.
    ASSERT_EQ(std::system("setfacl -m u:nobody:rw docs/Register_File.dat"), 0) << "setfacl (package acl) is needed";
    const std::string list = attribute(kFile, "system.posix_acl_access");
    ASSERT_NE(list, "");
    ASSERT_EQ(setxattr(kFile, "user.origin", "synced", 6, 0), 0);
    ASSERT_EQ(identity_of(kFile).mode, 0664u) << "the group bits show the list's mask";
    for (const bool unprivileged : {false, true}) {
        const std::string who = unprivileged ? "nobody" : "the owner";
        const ScreenRun run = records_in_child(unprivileged, false);
        ASSERT_TRUE(run.child.finished) << "the records screen hung";
        EXPECT_EQ(run.shown.messages, std::vector<std::string>{}) << who << "'s record was not kept";
        EXPECT_EQ(attribute(kFile, "system.posix_acl_access"), list) << "after " << who << "'s record";
        EXPECT_EQ(attribute(kFile, "user.origin"), "synced") << "after " << who << "'s record";
        const Identity after = identity_of(kFile);
        EXPECT_EQ(after.mode, 0664u) << "after " << who << "'s record";
        EXPECT_EQ(after.uid, 0u);
        EXPECT_EQ(after.gid, 0u);
    }
    EXPECT_EQ(dir.read(kFile),
              "APPLE.....900\nBANANA....750\nCHERRY....600\nDATE......450\nELDER.....450\n"
              "pear......450\npear......450\nFIG.......300\nGRAPE.....200\nKIWI......150\n");
}

// --- what cannot be written

TEST(FileSituations, AFolderPutInPlaceDuringTheEntryIsToldAndLeftAlone) {
    Scratch dir;
    const ScreenRun run = records_in_child(false, false, [] {
        std::filesystem::rename(kFile, "docs/old.dat");
        std::filesystem::create_directory(kFile);
    });
    ASSERT_TRUE(run.child.finished) << "the records screen hung";
    EXPECT_EQ(run.shown.messages, std::vector<std::string>{kNotSaved});
    EXPECT_TRUE(std::filesystem::is_directory(kFile));
    EXPECT_TRUE(std::filesystem::is_empty(kFile));
    EXPECT_EQ(dir.read("docs/old.dat"), kFruitTable);
}

// --- what cannot be read: message 15 at once, never a hang

struct Unreadable {
    const char* what;
    bool unprivileged;
    // Puts it in the table's place; returns a descriptor to keep open while
    // the screen runs, or -1.
    std::function<int()> setup;
};
void PrintTo(const Unreadable& u, std::ostream* out) { *out << u.what; }

class UnreadableFile : public ::testing::TestWithParam<Unreadable> {
protected:
    UnreadableFile() { chmod(here().c_str(), 0755); }
    ~UnreadableFile() override {
        if (kept >= 0) close(kept);
    }
    Scratch dir;
    int kept = -1;
};

TEST_P(UnreadableFile, EndsInMessage15WithinASecond) {
    std::string why;
    if (GetParam().unprivileged && !can_run_unprivileged(why)) GTEST_SKIP() << why;
    std::filesystem::remove(kFile);
    kept = GetParam().setup();
    const ScreenRun view = records_in_child(GetParam().unprivileged, true);
    ASSERT_TRUE(view.child.finished) << "the records screen hung";
    EXPECT_LT(view.child.took.count(), 1000);
    EXPECT_EQ(view.shown.messages, std::vector<std::string>{kUnreadable});
    EXPECT_EQ(view.shown.yellowRows, std::vector<std::string>{});

    const ScreenRun entry = records_in_child(GetParam().unprivileged, false);
    ASSERT_TRUE(entry.child.finished) << "the records screen hung";
    EXPECT_LT(entry.child.took.count(), 1000);
    EXPECT_EQ(entry.shown.messages, std::vector<std::string>{kUnreadable});
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableFile,
    ::testing::Values(
        Unreadable{"Folder", false,
                   [] {
                       std::filesystem::create_directory(kFile);
                       return -1;
                   }},
        Unreadable{"NamedPipe", false,
                   [] {
                       mkfifo(kFile, 0666);
                       return -1;
                   }},
        Unreadable{"NamedPipeFullOfBlanks", false,
                   [] {
                       mkfifo(kFile, 0666);
                       const int fd = open(kFile, O_RDWR | O_NONBLOCK);
                       const std::string blanks(4096, ' ');
                       while (write(fd, blanks.data(), blanks.size()) > 0) {
                       }
                       return fd;
                   }},
        Unreadable{"LinkToDevZero", false,
                   [] {
                       symlink("/dev/zero", kFile);
                       return -1;
                   }},
        Unreadable{"LinkToItself", false,
                   [] {
                       symlink("Register_File.dat", kFile);
                       return -1;
                   }},
        Unreadable{"ATableAfterAMegabyteOfBlanks", false,
                   [] {
                       std::ofstream(kFile, std::ios::binary) << std::string(1 << 20, ' ') << kFruitTable;
                       return -1;
                   }},
        Unreadable{"NoReadPermission", true,
                   [] {
                       std::ofstream(kFile, std::ios::binary) << kFruitTable;
                       chmod(kFile, 0200);
                       return -1;
                   }}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
