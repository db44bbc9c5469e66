// Space, Backspace and Enter tapped faster than the game polls its key states, as a
// light touch, an on-screen keyboard or xdotool sends them: the press and the
// release go to the X server back to back. The name in the file must come out
// exactly as typed, without the space and without a stray byte 8, and the
// Enter must end it.
#include <gtest/gtest.h>

#include "harness.h"
#include "records_screens.h"
#include "tables.h"

namespace {

using e2e::Millis;
using records::echo;
using records::kFile;

TEST(QuickKeys, SpaceBackspaceAndEnterTappedAtOnceActAsKeysNotAsCharacters) {
    e2e::GameDir dir;
    dir.write(kFile, tables::kLow);
    e2e::Session game(dir, records::short_waits());
    ASSERT_TRUE(records::reach_name_entry(game, dir));

    auto typed = [&](const std::string& name) {
        return game.awaitScreen("the echo \"" + name + "\"",
                                [&](const e2e::Image& i) { return echo(i) == name; });
    };
    auto quick = [&](KeySym key) {
        game.keyDown(key);
        game.keyUp(key);
    };

    game.type("ab");
    ASSERT_TRUE(typed("ab        "));
    const int before = records::refusals(game);
    quick(XK_space);
    ASSERT_TRUE(game.awaitThat("the refusal sound", [&] { return records::refusals(game) == before + 1; }))
        << "the quick Space was not refused with the sound";
    game.type("c");
    ASSERT_TRUE(typed("abc       ")) << "the quick Space got into the name";
    quick(XK_BackSpace);
    ASSERT_TRUE(typed("ab        ")) << "the quick Backspace did not remove the last letter";
    game.type("d");
    ASSERT_TRUE(typed("abd       "));
    EXPECT_EQ(records::refusals(game), before + 1) << "only the Space is refused";

    quick(XK_Return);
    ASSERT_TRUE(game.awaitScreen("the table after the name", records::table_shown, Millis(10000)))
        << "the quick Enter did not end the name";
    EXPECT_EQ(records::refusals(game), before + 1) << "the quick Enter was refused";
    EXPECT_EQ(dir.read(kFile),
              "MARIA.....300\nJOAO......250\nANA.......200\nPEDRO.....160\nJULIA.....120\n"
              "LUCAS.....90\nBIA.......60\nRAFA......40\nTETE......20\nabd.......0\n");
}

}  // namespace
