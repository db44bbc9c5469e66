// The patch index the build writes for Allegro's synthesiser
// (cmake/PatchIndex.cmake), made from small TiMidity indexes of the test's
// own: Allegro numbers programs from 1 and takes the drums, by key, from a
// block that starts at its percussion patches (129), and reads only a line's
// number and file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.flush()) << file;
}

// The lines Allegro acts on: all but its comments.
std::string uncommented(const std::string& index) {
    std::istringstream lines(index);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind('#', 0) != 0) kept += line + "\n";
    }
    return kept;
}

class PatchIndex : public testing::Test {
protected:
    PatchIndex() {
        char name[] = "/tmp/patch-index-test-XXXXXX";
        root_ = mkdtemp(name);
    }
    ~PatchIndex() override { fs::remove_all(root_); }

    // The script run on `freepats` (a file of that index, or none when it is
    // not given); false when it fails.
    bool make_index(const fs::path& freepats) const {
        const std::string command = "'" CMAKE_COMMAND_PATH "' -DFREEPATS_INDEX='" + freepats.string() +
                                    "' -DINDEX='" + index().string() + "' -P '" PATCH_INDEX_SCRIPT "'";
        return std::system(command.c_str()) == 0;
    }
    std::string index_of(const std::string& timidity) const {
        write_file(root_ / "freepats.cfg", timidity);
        EXPECT_TRUE(make_index(root_ / "freepats.cfg"));
        return read_file(index());
    }
    fs::path index() const { return root_ / "default.cfg"; }

    fs::path root_;
};

struct Case {
    const char* name;
    const char* timidity;
    const char* allegro;  // the index's lines but its comments
};

class PatchIndexCases : public PatchIndex, public testing::WithParamInterface<Case> {};

TEST_P(PatchIndexCases, NumbersAsAllegroReads) {
    EXPECT_EQ(uncommented(index_of(GetParam().timidity)), GetParam().allegro);
}

INSTANTIATE_TEST_SUITE_P(
    Indexes, PatchIndexCases,
    testing::Values(
        Case{"ProgramsFromOne",
             "bank 0\n 0\tTone_000/000_Acoustic_Grand_Piano.pat\n 13\tTone_000/013_Xylophone.pat\n"
             " 127\tTone_000/127_Gunshot.pat\n",
             "1 Tone_000/000_Acoustic_Grand_Piano.pat\n14 Tone_000/013_Xylophone.pat\n"
             "128 Tone_000/127_Gunshot.pat\n"},
        Case{"DrumsInAMultipatchBlockAtThePercussionPatches",
             "drumset 0\n 35\tDrum_000/035_Kick_1.pat\n 36\tDrum_000/036_Kick_2.pat\n",
             "129 begin_multipatch\n35 Drum_000/035_Kick_1.pat\n36 Drum_000/036_Kick_2.pat\nend_multipatch\n"},
        Case{"TonesBeforeTheDrumsWhateverTheOrder",
             "drumset 0\n 38 Drum_000/038_Snare_1.pat\nbank 0\n 24 Tone_000/024_Nylon_Guitar.pat\n",
             "25 Tone_000/024_Nylon_Guitar.pat\n129 begin_multipatch\n38 Drum_000/038_Snare_1.pat\nend_multipatch\n"},
        Case{"OptionsLeftOut",
             "bank 0\n 0 Tone_000/000_Piano.pat amp=120 pan=center\ndrumset 0\n 39 Drum_000/039_Clap.pat amp=100\n",
             "1 Tone_000/000_Piano.pat\n129 begin_multipatch\n39 Drum_000/039_Clap.pat\nend_multipatch\n"},
        Case{"CommentsLeftOut",
             "# freepats\ndir /usr/share/midi/freepats\nbank 0 # the tones\n"
             " 32 Tone_000/032_Acoustic_Bass.pat # plucked\n#  33 Tone_000/033_Finger_Bass.pat\n",
             "33 Tone_000/032_Acoustic_Bass.pat\n"},
        Case{"OtherBanksDrumSetsAndNumbersLeftOut",
             "bank 1\n 5 Tone_001/005.pat\ndrumset 8\n 36 Drum_008/036.pat\nbank 0\n 128 Tone_000/128.pat\n"
             " 9 Tone_000/009_Glockenspiel.pat\ndrumset 0\n 128 Drum_000/128.pat\n",
             "10 Tone_000/009_Glockenspiel.pat\n"},
        Case{"NoInstrumentWithoutOne", "# nothing here yet\n", ""}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(PatchIndex, NamesNoInstrumentWithoutFreepats) {
    ASSERT_TRUE(make_index(root_ / "absent.cfg"));
    const std::string index = read_file(this->index());
    EXPECT_EQ(uncommented(index), "");
    EXPECT_NE(index.find("freepats was not found"), std::string::npos) << index;
}

// A build tree of an older build holds a link to freepats' own index here.
TEST_F(PatchIndex, TakesThePlaceOfALinkWithoutWritingThroughIt) {
    const std::string timidity = "bank 0\n 0 Tone_000/000_Piano.pat\n";
    write_file(root_ / "freepats.cfg", timidity);
    fs::create_symlink(root_ / "freepats.cfg", index());
    ASSERT_TRUE(make_index(root_ / "freepats.cfg"));
    EXPECT_FALSE(fs::is_symlink(index()));
    EXPECT_EQ(uncommented(read_file(index())), "1 Tone_000/000_Piano.pat\n");
    EXPECT_EQ(read_file(root_ / "freepats.cfg"), timidity);
}

// What is made from the index (the web page's instruments) is made again
// only when the index changes.
TEST_F(PatchIndex, LeavesAnUnchangedIndexAsItIs) {
    index_of("bank 0\n 0 Tone_000/000_Piano.pat\n");
    const timespec long_ago[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, index().c_str(), long_ago, 0), 0);
    ASSERT_TRUE(make_index(root_ / "freepats.cfg"));
    struct stat after {};
    ASSERT_EQ(stat(index().c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, 1000000) << "the index was written again";
}

}  // namespace
