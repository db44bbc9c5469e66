// The name entry driven press by press, with the held keys of each moment.
#include "scores/name_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch.h"
#include "screen_text.h"
#include "seams.h"
#include "shell/catalogue.h"

namespace {

// A buffered key holds the scancode above bit 8 and the character below. The cast matters for
// letters such as '\xe7': where char is signed, a negative value would set all the high bits and
// wipe out the scancode. KEY_A serves for every letter, so the name must come from the character
// alone.
Press letter(char c) { return {{}, {(KEY_A << 8) | static_cast<unsigned char>(c)}}; }
// The held key and the buffered one are given separately because they may differ: Space can be
// down while the buffer brings a 'b'.
Press with_held(int held, int code, int scancode) { return {{held}, {(scancode << 8) | code}}; }
const Press kSpace = with_held(KEY_SPACE, ' ', KEY_SPACE);
const Press kBackspace = with_held(KEY_BACKSPACE, 8, KEY_BACKSPACE);
const Press kEnter = with_held(KEY_ENTER, 13, KEY_ENTER);
const Press kTab = {{}, {(KEY_TAB << 8) | 9}};
const Press kCtrlM = {{}, {(KEY_M << 8) | 13}};  // code 13 with Enter up
// Keys that type no character: readkey gives them the code 0.
Press no_character(int scancode) { return {{}, {scancode << 8}}; }
const Press kLeft = no_character(KEY_LEFT), kUp = no_character(KEY_UP), kF1 = no_character(KEY_F1);
// The Enter that closed the points screen, buffered and already let go.
const Press kLeftover = {{}, {(KEY_ENTER << 8) | 13}};
// Pressed and let go between two polls of the key states: only the buffer has them.
const Press kQuickSpace = {{}, {(KEY_SPACE << 8) | ' '}};
const Press kQuickBackspace = {{}, {(KEY_BACKSPACE << 8) | 8}};
// Same contents as kLeftover; the position in the script makes the difference. As the first press
// it is thrown away, later it ends the entry.
const Press kQuickEnter = {{}, {(KEY_ENTER << 8) | 13}};
// The keypad's Enter has a scancode of its own, so a test for KEY_ENTER alone would miss it.
const Press kQuickPadEnter = {{}, {(KEY_ENTER_PAD << 8) | 13}};

std::vector<Press> letters(const char* text) {
    std::vector<Press> presses;
    for (const char* c = text; *c; ++c) presses.push_back(letter(*c));
    return presses;
}

// The left side is taken by value, so adding to kStart leaves kStart itself unchanged.
std::vector<Press> operator+(std::vector<Press> a, const std::vector<Press>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Sums run from left to right and need a vector on the left, which is why a case without kStart
// opens with std::vector<Press>{...}: two bare presses cannot be added.
std::vector<Press> operator+(std::vector<Press> a, const Press& b) { return a + std::vector<Press>{b}; }

SAMPLE refusalSound;  // only ever handed to the play_sample seam
SAMPLE* const kRefusal = &refusalSound;

struct Typing {
    std::string name;
    int refusals;
};

// Runs one whole entry and checks that it ends exactly at the last press: the overrun flag catches
// an entry that wants more keys, the number of samplesAtPress one that stops early. Every script
// must therefore end with a press that finishes the name.
Typing type(const std::vector<Press>& presses) {
    script = presses;
    char newName[10];
    // Starts at -1 so that a length never set shows as such; the return then uses 0, since -1 as a
    // string size would be enormous.
    int length = -1;
    EXPECT_TRUE(Enter_Name(newName, length, kRefusal));
    EXPECT_FALSE(scriptOverrun) << "the entry went on after the last press";
    EXPECT_EQ(samplesAtPress.size(), presses.size()) << "the entry ended before the last press";
    return {std::string(newName, length >= 0 ? length : 0), sampleCount};
}

struct EntryCase {
    const char* what;
    std::vector<Press> presses;
    std::string name;
    // Counts the final Enter too. Where a case says 1 + 1, the second is the refusal Enter brings
    // when ten characters are held.
    int refusals;
};
void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.what; }

class NameEntry : public ::testing::TestWithParam<EntryCase> {
protected:
    Scratch dir;
};

TEST_P(NameEntry, TypesTheName) {
    const Typing typed = type(GetParam().presses);
    EXPECT_EQ(typed.name, GetParam().name);
    EXPECT_EQ(typed.refusals, GetParam().refusals);
    EXPECT_TRUE(live.empty()) << "the entry's picture is released";
}

// The first key of an entry is thrown away, so without this one in front the first letter of each
// case would be lost.
const std::vector<Press> kStart = {kLeftover};

// With ten characters held any key costs a refusal, even Backspace or Enter, and a held Space
// costs one more: ten letters, Space and Enter give 2 + 1. A Space found only in the buffer is
// refused once. Held keys act even when the buffered one is thrown away or refused, so "abc" with
// Tab while Backspace is down gives "ab" and one refusal. Code 8 is Backspace from any key, but
// code 13 ends the name only with an Enter scancode or Enter held; Ctrl+M is refused.
INSTANTIATE_TEST_SUITE_P(
    Keys, NameEntry,
    ::testing::Values(
        EntryCase{"FirstKeyThrownAwaySilently", kStart + letters("ab") + kEnter, "ab", 0},
        EntryCase{"FirstKeyWithEnterStillHeld", {kEnter}, "", 0},
        EntryCase{"FirstKeyWithSpaceHeld", std::vector<Press>{kSpace} + letter('a') + kEnter, "a", 1},
        EntryCase{"OnlyTheOldestBufferedPressIsRead",
                  std::vector<Press>{{{}, {(KEY_ENTER << 8) | 13, 'x', 'y'}}} + letter('a') + kEnter, "a", 0},
        EntryCase{"SpaceWithNone", kStart + kSpace + kEnter, "", 1},
        EntryCase{"SpaceWithNine", kStart + letters("abcdefghi") + kSpace + kEnter, "abcdefghi", 1},
        EntryCase{"SpaceWithTenRefusesTwice", kStart + letters("abcdefghij") + kSpace + kEnter, "abcdefghij",
                  2 + 1},
        EntryCase{"BackspaceWithNone", kStart + kBackspace + letter('a') + kEnter, "a", 0},
        EntryCase{"BackspaceWithOne", kStart + letter('a') + kBackspace + letter('b') + kEnter, "b", 0},
        EntryCase{"BackspaceWithNine", kStart + letters("abcdefghi") + kBackspace + kEnter, "abcdefgh", 0},
        EntryCase{"BackspaceWithTen", kStart + letters("abcdefghij") + kBackspace + letter('z') + kEnter,
                  "abcdefghiz", 1 + 1},
        EntryCase{"EnterWithNone", kStart + kEnter, "", 0},
        EntryCase{"EnterWithTen", kStart + letters("abcdefghij") + kEnter, "abcdefghij", 1},
        EntryCase{"ElevenLetters", kStart + letters("abcdefghijk") + kEnter, "abcdefghij", 1 + 1},
        // Refused like Space: a 0 would take a place in the name and show as a gap.
        EntryCase{"ArrowsAndFunctionKeysRefused", kStart + letters("ab") + kLeft + kUp + kF1 + letter('c') + kEnter,
                  "abc", 3},
        EntryCase{"NoCharacterWithNone", kStart + kF1 + letter('a') + kEnter, "a", 1},
        EntryCase{"NoCharacterWithTen", kStart + letters("abcdefghij") + kLeft + kEnter, "abcdefghij", 1 + 1},
        EntryCase{"NoCharacterFirstKeySilent", std::vector<Press>{kF1} + letter('a') + kEnter, "a", 0},
        EntryCase{"NoCharacterWhileBackspaceHeld",
                  kStart + letters("abc") + with_held(KEY_BACKSPACE, 0, KEY_LEFT) + kEnter, "ab", 1},
        EntryCase{"LatinLetter", kStart + letter('\xe7') + kEnter, "\xe7", 0},
        EntryCase{"CaretKept", kStart + Press{{}, {Key(KEY_6, '^')}} + kEnter, "^", 0},
        // Control characters and what Latin-1 cannot hold are refused like Space.
        EntryCase{"EscDeleteCtrlLetterAndC1ControlRefused",
                  kStart + letter('a') + Press{{}, {Key(KEY_ESC, 27)}} + Press{{}, {Key(KEY_DEL, 127)}} +
                      Press{{}, {Key(KEY_A, 1)}} + Press{{}, {Key(KEY_A, 0x85)}} + letter('b') + kEnter,
                  "ab", 4},
        EntryCase{"BeyondLatin1Refused",
                  kStart + letter('a') + Press{{}, {Key(KEY_E, 0x20AC)}} + Press{{}, {Key(KEY_A, 0x4E2D)}} +
                      letter('b') + kEnter,
                  "ab", 2},
        EntryCase{"BeyondLatin1WithTen", kStart + letters("abcdefghij") + Press{{}, {Key(KEY_E, 0x20AC)}} + kEnter,
                  "abcdefghij", 1 + 1},
        EntryCase{"TabRefused", kStart + letter('a') + kTab + letter('b') + kEnter, "ab", 1},
        EntryCase{"CarriageReturnWithEnterUpRefused", kStart + letter('a') + kCtrlM + kEnter, "a", 1},
        EntryCase{"KeyWhileSpaceHeld", kStart + letter('a') + with_held(KEY_SPACE, 'b', KEY_B) + kEnter, "a",
                  1},
        EntryCase{"KeyWhileBackspaceHeld",
                  kStart + letters("ab") + with_held(KEY_BACKSPACE, 'c', KEY_C) + kEnter, "a", 0},
        EntryCase{"KeyWhileEnterHeld", kStart + letter('a') + with_held(KEY_ENTER, 'c', KEY_C), "a", 0},
        // A refused key leaves the name as it was; the held Backspace then acts once.
        EntryCase{"TabWhileBackspaceHeld", kStart + letters("abc") + with_held(KEY_BACKSPACE, 9, KEY_TAB) + kEnter,
                  "ab", 1},
        EntryCase{"CarriageReturnWhileBackspaceHeld",
                  kStart + letters("abc") + with_held(KEY_BACKSPACE, 13, KEY_M) + kEnter, "ab", 1},
        EntryCase{"KeyWhileSpaceAndBackspaceHeld",
                  kStart + letters("abc") + Press{{KEY_SPACE, KEY_BACKSPACE}, {(KEY_D << 8) | 'd'}} + kEnter, "ab",
                  1},
        EntryCase{"TenHeldAndSpaceWhileBackspaceHeld",
                  kStart + letters("abcdefghij") + Press{{KEY_SPACE, KEY_BACKSPACE}, {(KEY_SPACE << 8) | ' '}} +
                      kEnter,
                  "abcdefghi", 2},
        // Known by the character, whatever key[] shows.
        EntryCase{"QuickSpace", kStart + letters("ab") + kQuickSpace + letter('c') + kEnter, "abc", 1},
        EntryCase{"QuickSpaceWithNone", kStart + kQuickSpace + letter('a') + kEnter, "a", 1},
        EntryCase{"QuickSpaceFirstKeySilent", std::vector<Press>{kQuickSpace} + letter('a') + kEnter, "a", 0},
        EntryCase{"QuickSpaceWithTen", kStart + letters("abcdefghij") + kQuickSpace + kEnter, "abcdefghij",
                  1 + 1},
        EntryCase{"QuickBackspace", kStart + letters("abc") + kQuickBackspace + letter('d') + kEnter, "abd", 0},
        EntryCase{"QuickBackspaceWithNone", kStart + kQuickBackspace + letter('a') + kEnter, "a", 0},
        EntryCase{"QuickBackspaceWithTen", kStart + letters("abcdefghij") + kQuickBackspace + letter('z') + kEnter,
                  "abcdefghiz", 1 + 1},
        EntryCase{"CtrlHActsAsBackspace", kStart + letters("ab") + Press{{}, {(KEY_H << 8) | 8}} + kEnter, "a", 0},
        EntryCase{"QuickEnter", kStart + letters("ab") + kQuickEnter, "ab", 0},
        EntryCase{"QuickEnterOfTheKeypad", kStart + letters("ab") + kQuickPadEnter, "ab", 0},
        EntryCase{"QuickEnterWithNone", kStart + kQuickEnter, "", 0},
        EntryCase{"QuickEnterWithTen", kStart + letters("abcdefghij") + kQuickEnter, "abcdefghij", 1},
        EntryCase{"QuickEnterFirstKeyThrownAway", std::vector<Press>{kQuickEnter} + letter('a') + kQuickEnter, "a",
                  0}),
    [](const auto& info) { return std::string(info.param.what); });

// The echo of press i is on the screen when press i + 1 comes.
std::string echo_at(std::size_t press) {
    // Eleven characters are read, one more than a name can hold, so an eleventh letter printed by
    // mistake would show up in the comparison.
    return read_text(screenAtPress.at(press), 270, 330, 10, 11, makecol(220, 220, 220));
}

TEST(NameEntryEcho, ShowsExactlyTheCharactersHeld) {
    Scratch dir;
    // Press 0 is the leftover Enter, 1 to 11 are the letters a to k, 12 and 13 the Backspaces, 14
    // Space, 15 z and 16 Enter. The screen at 12 thus shows what k did, and the one at 16 what z
    // did.
    type(kStart + letters("abcdefghijk") + kBackspace + kBackspace + kSpace + letter('z') + kEnter);
    EXPECT_EQ(echo_at(1), "           ") << "the thrown-away first key prints nothing";
    EXPECT_EQ(echo_at(3), "ab         ");
    EXPECT_EQ(echo_at(12), "abcdefghij ") << "the eleventh letter is not added";
    EXPECT_EQ(echo_at(13), "abcdefghi  ");
    EXPECT_EQ(echo_at(14), "abcdefgh   ");
    EXPECT_EQ(echo_at(15), "abcdefgh   ") << "Space prints the echo again unchanged";
    EXPECT_EQ(echo_at(16), "abcdefghz  ");
    const int c = getpixel(screenAtPress.at(16), 500, 100);
    // Taking the pixel apart and building it again keeps red, green and blue only, so other bits
    // in the stored value cannot upset the comparison.
    EXPECT_EQ(makecol(getr(c), getg(c), getb(c)), colour(kNameBackground));
}

TEST(NameEntryEcho, RefusalsComeWithTheirKey) {
    Scratch dir;
    // Space is press 11 and k is press 12. Each count is taken as a press arrives, before it is
    // handled, so the two refusals of Space first appear at 12 and the one for k at 13.
    type(kStart + letters("abcdefghij") + kSpace + letter('k') + kEnter);
    EXPECT_EQ(samplesAtPress.at(11), 0) << "ten letters, no refusal yet";
    EXPECT_EQ(samplesAtPress.at(12), 2) << "Space with ten held: two refusals at once";
    EXPECT_EQ(samplesAtPress.at(13), 3);
    // These are volume, pan, speed and loop as play_sample takes them: 1000 is the recorded speed
    // and loop 0 plays the sound once. Four refusals have sounded by now, so the list holds the
    // arguments of a single call.
    EXPECT_EQ(sampleArgs, (std::vector<int>{255, 255, 1000, 0}));
}

TEST(NameEntryPicture, MissingPictureShowsMessage16AndReadsNoKey) {
    Scratch dir;
    dir.remove("images/WriteName.bmp");
    // The script is set by hand because type() expects the entry to succeed. It holds a complete
    // entry, so an Enter_Name that went on without its picture would read keys and leave counts in
    // samplesAtPress.
    script = kStart + letter('a') + kEnter;
    char newName[10];
    int length = 0;
    EXPECT_FALSE(Enter_Name(newName, length, kRefusal));
    EXPECT_EQ(messageTexts, std::vector<std::string>{message_text(MSG_NAME_PICTURE)});
    EXPECT_TRUE(samplesAtPress.empty());
}

}  // namespace
