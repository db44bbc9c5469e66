// Two games in one folder, each in its own X server, both at the name entry of
// a new record at once: the one that saves second must keep the first one's
// record, and show the table it wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "records_screens.h"
#include "shell/catalogue.h"

namespace {

using e2e::Millis;
using records::kFile;
using records::kGrey;
using records::kYellow;
using records::row;

// Two scores below 0 at the bottom: a game lost without a hit enters, and so
// does a second one after it.
const char kTwoLow[] =
    "MARIA.....300\nJOAO......250\nANA.......200\nPEDRO.....160\nJULIA.....120\n"
    "LUCAS.....90\nBIA.......60\nRAFA......40\nTETE......-5\nZECA......-10\n";

// The file after "um" and then "dois" saved their lost games' 0 points.
const char kBothSaved[] =
    "MARIA.....300\nJOAO......250\nANA.......200\nPEDRO.....160\nJULIA.....120\n"
    "LUCAS.....90\nBIA.......60\nRAFA......40\num........0\ndois......0\n";

// Both lose their game at the same time; each reaches its name entry.
testing::AssertionResult both_at_the_name_entry(e2e::Session& first, e2e::Session& second, e2e::GameDir& dir) {
    for (e2e::Session* game : {&first, &second}) {
        if (const e2e::Seen seen = records::menu_shown(*game); !seen) return seen;
        if (const e2e::Seen seen = records::start_unplayed_game(*game); !seen) return seen;
    }
    if (const e2e::Seen seen = records::go_to_name_entry(first, dir); !seen) return seen;
    return records::go_to_name_entry(second, dir);
}

TEST(TwoGames, BothRecordsAreKeptEachInItsPlace) {
    e2e::GameDir dir;
    dir.write(kFile, kTwoLow);
    e2e::Session first(dir, records::short_waits());
    e2e::Session second(dir, records::short_waits());
    ASSERT_TRUE(both_at_the_name_entry(first, second, dir));

    // The name typed and Enter, up to the table it was written into.
    auto enter = [](e2e::Session& game, const std::string& name) {
        game.type(name);
        game.tap(XK_Return);
        return game.awaitScreen("the table after the name", records::table_shown, Millis(10000));
    };

    const e2e::Seen firstSeen = enter(first, "um");
    ASSERT_TRUE(firstSeen) << "first game";
    const e2e::Image& firstTable = firstSeen.image;
    EXPECT_EQ(row(firstTable, 360, kYellow), "um........|............0   ");
    EXPECT_EQ(dir.read(kFile),
              "MARIA.....300\nJOAO......250\nANA.......200\nPEDRO.....160\nJULIA.....120\n"
              "LUCAS.....90\nBIA.......60\nRAFA......40\num........0\nTETE......-5\n");

    const e2e::Seen secondSeen = enter(second, "dois");
    ASSERT_TRUE(secondSeen) << "second game";
    const e2e::Image& secondTable = secondSeen.image;
    EXPECT_EQ(dir.read(kFile), kBothSaved) << "the second game wrote over the first one's record";
    EXPECT_EQ(row(secondTable, 360, kGrey), "um........|............0   ") << "the table as written";
    EXPECT_EQ(row(secondTable, 380, kYellow), "dois......|............0   ");
    EXPECT_TRUE(first.messages().empty());
    EXPECT_TRUE(second.messages().empty());
}

// A disk on which every flush takes 4 s, so that a save holds the writers'
// lock for 8 s: the names are typed, then Enter pressed in both games at
// once. A game that shows no message must have its record in the file, and
// one that was told its record was not kept must not.
TEST(TwoGames, OnASlowDiskNoRecordIsShownKeptAndMissing) {
    e2e::GameDir dir;
    dir.write(kFile, kTwoLow);
    e2e::Options slowDisk = records::short_waits();
    slowDisk.env = {{"E2E_FSYNC_DELAY_MS", "4000"}};
    e2e::Session first(dir, slowDisk);
    e2e::Session second(dir, slowDisk);
    ASSERT_TRUE(both_at_the_name_entry(first, second, dir));
    first.type("um");
    second.type("dois");
    ASSERT_TRUE(first.awaitScreen("the echo \"um\"", [](const e2e::Image& i) { return records::echo(i) == "um        "; }));
    ASSERT_TRUE(second.awaitScreen("the echo \"dois\"",
                                   [](const e2e::Image& i) { return records::echo(i) == "dois      "; }));
    first.tap(XK_Return);
    second.tap(XK_Return);
    // Each save waits for the other's (up to 10 s) and then takes its own 8 s.
    const e2e::Seen firstSeen = first.awaitScreen("the first table", records::table_shown, Millis(40000));
    const e2e::Seen secondSeen = second.awaitScreen("the second table", records::table_shown, Millis(40000));
    ASSERT_TRUE(firstSeen);
    ASSERT_TRUE(secondSeen);

    const std::string file = dir.read(kFile);
    const bool firstKept = file.find("um........0\n") != std::string::npos;
    const bool secondKept = file.find("dois......0\n") != std::string::npos;
    const std::vector<std::string> notKept = {message_text(MSG_RECORD_NOT_SAVED)};
    EXPECT_EQ(first.messages(), firstKept ? std::vector<std::string>{} : notKept) << file;
    EXPECT_EQ(second.messages(), secondKept ? std::vector<std::string>{} : notKept) << file;
    EXPECT_TRUE(firstKept) << "the first save had the lock to itself";
    if (secondKept) {
        EXPECT_EQ(file, kBothSaved);
        EXPECT_EQ(row(secondSeen.image, 380, kYellow), "dois......|............0   ");
    } else {
        EXPECT_EQ(row(secondSeen.image, 360, kYellow), "dois......|............0   ") << "the table it had read";
    }
    EXPECT_EQ(row(firstSeen.image, 360, kYellow), "um........|............0   ");
}

}  // namespace
