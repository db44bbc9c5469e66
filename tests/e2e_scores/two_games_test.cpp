// Two games in one folder, each in its own X server, both at the name entry of
// a new record at once: the one that saves second must keep the first one's
// record, and show the table it wrote.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "records_screens.h"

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

TEST(TwoGames, BothRecordsAreKeptEachInItsPlace) {
    e2e::GameDir dir;
    dir.write(kFile, kTwoLow);
    e2e::Session first(dir, records::short_waits());
    e2e::Session second(dir, records::short_waits());

    // Both lose their game at the same time; each reaches its name entry.
    for (e2e::Session* game : {&first, &second}) {
        ASSERT_TRUE(records::menu_shown(*game));
        ASSERT_TRUE(records::start_unplayed_game(*game));
    }
    ASSERT_TRUE(records::go_to_name_entry(first, dir)) << "first game";
    ASSERT_TRUE(records::go_to_name_entry(second, dir)) << "second game";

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
    EXPECT_EQ(dir.read(kFile),
              "MARIA.....300\nJOAO......250\nANA.......200\nPEDRO.....160\nJULIA.....120\n"
              "LUCAS.....90\nBIA.......60\nRAFA......40\num........0\ndois......0\n")
        << "the second game wrote over the first one's record";
    EXPECT_EQ(row(secondTable, 360, kGrey), "um........|............0   ") << "the table as written";
    EXPECT_EQ(row(secondTable, 380, kYellow), "dois......|............0   ");
    EXPECT_TRUE(first.messages().empty());
    EXPECT_TRUE(second.messages().empty());
}

}  // namespace
