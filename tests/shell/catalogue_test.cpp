// Every message the game can show and every file name it opens, written out
// here character for character: blanks, the tab, line breaks, quotes and
// backslashes. The other tests compare messages with message_text(), so these
// copies are what makes a wrong character in the catalogue fail. The words
// printed on the screen are held against the copies that the screen tests
// read them by (expected.h).
#include <gtest/gtest.h>

#include <string>

#include "expected.h"
#include "shell/catalogue.h"
#include "shell/platform.h"

namespace {

// One row for each message checked. The number is written out beside the enumerator instead of
// being taken from it, so that a renumbered Message fails against its row even when its text is
// still right.
struct Golden {
    int number;
    Message message;
    const char* text;
};

// clang-format off
const Golden kMessages[] = {
    {1, MSG_MENU_PICTURES,
     "     Ocorreu um erro ao carregar imagens-menu!\n\n Verifique se a instalacao foi feita de forma correta."},
    {2, MSG_CROSSHAIR,
     "   Erro na execucao do arquivo \"images\\mira.bmp\"!\n\n Verifique se a instalacao foi feita de forma correta."},
    {3, MSG_INITIAL_SOUNDS,
     "   Ocorreu um erro ao carregar sons iniciais!\n\n Verifique se os sons nao estao corrompidos."},
    {4, MSG_PLAY_TUNE,
     "   Ocorreu um erro ao carregar o som music!\n\n Verifique o diretorio \"sounds\\knowyourenemy.mid\"."},
    {5, MSG_MOUSE_LAYER,
     "   Erro na execucao do arquivo \"images\\buffer.bmp\"!\n\n Verifique se a instalacao foi feita de forma correta."},
    {6, MSG_BALLOONS,
     "     Ocorreu um erro ao carregar imagens-ballon!\n\n Verifique se a instalacao foi feita de forma correta."},
    {7, MSG_SKY,
     "   Erro na execucao do arquivo \"images\\sky.bmp\"!\n\n Verifique se a instalacao foi feita de forma correta."},
    {8, MSG_EFFECTS,
     " Ocorreu um erro ao carregar alguns efeitos sonoros!\n\n Verifique se os sons nao estao corrompidos."},
    {9, MSG_END_TUNE,
     "   Ocorreu um erro ao carregar o som music!\n\n Verifique o diretorio \"sounds\\dbz2-fim.mid\"."},
    {10, MSG_DIGITS,
     "     Ocorreu um erro ao carregar imagens-number!\n\n Verifique se a instalacao foi feita de forma correta."},
    {11, MSG_POINTS_PICTURES,
     "   Ocorreu um erro ao carregar imagens de pontos!\n\n Verifique se a instalacao foi feita de forma correta."},
    {12, MSG_EXPLOSION,
     "   Ocorreu um erro ao carregar o som pan!\n\n Verifique o diretorio \"sounds\\Explosion4.wav\"."},
    {13, MSG_REFUSAL_SOUND,
     "Ocorreu um erro ao carregar o som write_not!\n\n     Verifique o diretorio \"sounds\\Cursor2.wav\"."},
    {14, MSG_RECORDS_PICTURE,
     "   Erro na execucao do arquivo \"images\\recordes.bmp\"!\n\n Verifique se a instalacao foi feita de forma correta."},
    {15, MSG_HIGH_SCORES,
     "\t        Erro na execucao dos Recordes!\n\n Arquivo de \"docs\\Register_File.dat\" esta corrompido ou nao existe."},
    {16, MSG_NAME_PICTURE,
     "   Erro na execucao do arquivo \"images\\WriteName.bmp\"!\n\n Verifique se a instalacao foi feita de forma correta."},
    {17, MSG_NO_WINDOW,
     "   Ocorreu um erro ao abrir a janela do jogo (800x600)!\n\n Verifique se ha uma tela grafica disponivel (DISPLAY)."},
    {18, MSG_RECORD_NOT_SAVED,
     "   Ocorreu um erro ao gravar os Recordes!\n\n O novo recorde nao foi salvo em \"docs\\Register_File.dat\"."},
};
// clang-format on

TEST(Catalogue, EveryMessageHasItsNumberAndItsExactText) {
    // Only the rows of kMessages are visited, so a message added to the catalogue is checked once
    // it has a row of its own there.
    for (const Golden& golden : kMessages) {
        // The expectations below sit on the same lines for every row; the trace adds the number to
        // a failure, so that it shows which message broke.
        SCOPED_TRACE("message " + std::to_string(golden.number));
        // MSG_CROSSHAIR, for one, has to be 2. An enumerator slipped in before others that take
        // their values by counting on would shift them, and each shifted row would fail here.
        EXPECT_EQ(static_cast<int>(golden.message), golden.number);
        const char* text = message_text(golden.message);
        // An assertion and not an expectation, because building a std::string from a null pointer
        // is undefined. It ends the test at once, so the rows after a missing text are not looked
        // at in that run.
        ASSERT_NE(text, nullptr);
        // Both sides become std::string so that the characters are compared; EXPECT_EQ on two char
        // pointers would compare their addresses.
        EXPECT_EQ(std::string(text), std::string(golden.text));
    }
}

// The expected side is a std::string and not a pointer because some rows join it from two parts, a
// label and its "%d".
struct OnScreen {
    const char* text;
    std::string expected;
};

// The texts with a number are held as the format strings they are, with nothing filled in. If
// SCORE_LABEL were "Score: ", HUD_SCORE would have to be exactly "Score: %d"; a lost blank or a
// "%i" in place of "%d" fails. The prompt and the notice carry no number and are compared whole.
TEST(Catalogue, EveryTextOnTheScreenIsWordForWord) {
    const OnScreen texts[] = {
        {on_screen::HUD_SCORE, std::string(expected::SCORE_LABEL) + "%d"},
        {on_screen::HUD_LIVES, std::string(expected::LIVES_LABEL) + "%d"},
        {on_screen::PROMPT, expected::PROMPT},
        {on_screen::ROW_SCORE, std::string(expected::ROW_SCORE_DOTS) + "%d"},
        {on_screen::NOT_PLACED, expected::NOTICE},
    };
    // An expectation lets the loop go on, so one run reports every text that differs.
    for (const OnScreen& t : texts) EXPECT_EQ(std::string(t.text), t.expected);
}

// Pairs a constant of the catalogue with a literal copy of it. Each doubled backslash in the
// source is a single character in the string: "images\\sky.bmp" has 14 characters, six for the
// folder, one backslash and seven for the file.
struct StoredPath {
    const char* stored;
    const char* expected;
};

// The stored form keeps the backslash and the letter case of each name.
const StoredPath kPaths[] = {
    {path::MENU_BACKGROUND, "images\\MENU2.bmp"},
    {path::MENU_NEW_GAME, "images\\imagem_menu_1.bmp"},
    {path::MENU_EXIT, "images\\imagem_menu_2.bmp"},
    {path::MENU_CONTINUE, "images\\imagem_menu_3.bmp"},
    {path::MENU_RECORDS, "images\\imagem_menu_4.bmp"},
    {path::CROSSHAIR, "images\\mira.bmp"},
    {path::MOUSE_LAYER, "images\\buffer.bmp"},
    {path::SKY, "images\\sky.bmp"},
    {path::BALLOON_GREY, "images\\ballon_cinza.bmp"},
    {path::BALLOON_RED, "images\\ballon_red.bmp"},
    {path::BALLOON_GREEN, "images\\ballon_green.bmp"},
    {path::DIGIT[0], "images\\points_number_0.bmp"},
    {path::DIGIT[1], "images\\points_number_1.bmp"},
    {path::DIGIT[2], "images\\points_number_2.bmp"},
    {path::DIGIT[3], "images\\points_number_3.bmp"},
    {path::DIGIT[4], "images\\points_number_4.bmp"},
    {path::DIGIT[5], "images\\points_number_5.bmp"},
    {path::DIGIT[6], "images\\points_number_6.bmp"},
    {path::DIGIT[7], "images\\points_number_7.bmp"},
    {path::DIGIT[8], "images\\points_number_8.bmp"},
    {path::DIGIT[9], "images\\points_number_9.bmp"},
    {path::POINTS_BACKGROUND, "images\\menu_points.bmp"},
    {path::POINTS_CAPTION_1, "images\\points_1.bmp"},
    {path::POINTS_CAPTION_2, "images\\points_2.bmp"},
    {path::RECORDS_BACKGROUND, "images\\recordes.bmp"},
    {path::NAME_ENTRY, "images\\WriteName.bmp"},
    {path::MOVE_SOUND, "sounds\\switch1.wav"},
    {path::SHOT_SOUND, "sounds\\Blow4.wav"},
    {path::HIT_SOUND, "sounds\\item1.wav"},
    {path::EXPLOSION_SOUND, "sounds\\Explosion4.wav"},
    {path::REFUSAL_SOUND, "sounds\\Cursor2.wav"},
    {path::MENU_TUNE, "sounds\\z-velmora.mid"},
    {path::PLAY_TUNE, "sounds\\knowyourenemy.mid"},
    {path::END_TUNE, "sounds\\dbz2-fim.mid"},
    {path::HIGH_SCORES, "docs\\Register_File.dat"},
};

// Strings are compared and no file is opened, so a picture or sound missing from the disk does not
// show here. A path that is renamed on purpose has to be changed in kPaths as well.
TEST(Catalogue, EveryStoredPathNamesItsFile) {
    for (const StoredPath& p : kPaths) EXPECT_EQ(std::string(p.stored), std::string(p.expected));
}

// The conversion gets literals and not the path constants, so a wrong entry in the catalogue fails
// the test above and a wrong conversion fails this one.
TEST(Catalogue, StoredPathsOpenWithSlashesAndTheirLetterCase) {
    // The backslash turns into a slash while the capitals of MENU2 stay; on a file system that
    // tells case apart, "images/menu2.bmp" would be another file. The next two lines do the same
    // for the other folders, with an underscore and a hyphen that must come through unchanged.
    EXPECT_EQ(platform_path("images\\MENU2.bmp"), "images/MENU2.bmp");
    EXPECT_EQ(platform_path("docs\\Register_File.dat"), "docs/Register_File.dat");
    EXPECT_EQ(platform_path("sounds\\z-velmora.mid"), "sounds/z-velmora.mid");
}

}  // namespace
