// What the installation tells people and programs about the game: the menu
// entry, the AppStream data, the manual page, the changelog and the copyright,
// each checked by Debian's own tool for it where there is one.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <sstream>

#include "installation.h"

using install::Installation;
using install::readFile;
using install::shellQuoted;

namespace {

// Searches for each part as a plain substring, with failures that don't stop the test, so one run
// names every missing part. The newlines inside a part anchor it: "\nName=" can't match within
// "GenericName=".
void expectHolds(const std::string& text, const std::vector<std::string>& parts, const std::string& what) {
    for (const std::string& part : parts) {
        EXPECT_NE(text.find(part), std::string::npos) << what << " lacks \"" << part << "\"";
    }
}

// The bytes of a gzip file, inflated; "" when gunzip refuses it.
std::string gunzipped(const Installation& installation, const std::string& file) {
    // capture() joins both output streams, so when gzip fails its complaint lands in the failure
    // message. The "" returned then makes the callers' text checks fail as well.
    const auto outcome = install::capture(installation.scratch(), "gzip -dc " + shellQuoted(file));
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    return outcome.code == 0 ? outcome.output : "";
}

// Debian wants its documents compressed at the highest level with no file
// name or time stored, so that every build gives the same bytes.
void expectReproducibleGzip(const std::string& file) {
    const std::string bytes = readFile(file);
    // A gzip header is ten bytes long, and the checks below read up to index 8. This ASSERT only
    // leaves the helper: the calling test goes on.
    ASSERT_GE(bytes.size(), 10u) << file;
    // Where char is signed, the byte 0x8b would read as -117 and never equal 139, hence the cast
    // to an unsigned type.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    EXPECT_EQ(byte(0), 0x1f);
    EXPECT_EQ(byte(1), 0x8b);
    EXPECT_EQ(byte(3) & 0x08, 0) << file << " stores a file name";
    // The time takes four bytes, and their OR is 0 only when all four are 0.
    EXPECT_EQ(byte(4) | byte(5) | byte(6) | byte(7), 0) << file << " stores a time";
    EXPECT_EQ(byte(8), 2) << file << " is not compressed with -9";
}

// GoogleTest builds a new fixture object for every test, so each one inspects its own staged
// installation, and the temporary folder goes away with it. If the installation throws in the
// constructor, the test fails before its body runs.
class Documents : public testing::Test {
protected:
    Installation staged_{Installation::STAGED};
};

TEST_F(Documents, MenuEntryIsValidAndTranslated) {
    const std::string file = staged_.path("share/applications/tiro-ao-balao.desktop");
    const auto check = install::capture(staged_.scratch(), "desktop-file-validate " + shellQuoted(file));
    EXPECT_EQ(check.code, 0);
    // The tool can print warnings or hints and still exit with 0, so the output must be empty too.
    EXPECT_EQ(check.output, "") << "desktop-file-validate is not silent";
    // A newline at both ends of a part makes it match a whole line, so a longer or translated
    // value fails. The group header has none in front, as it may open the file.
    expectHolds(
        readFile(file),
        {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Tiro ao Balão\n",
         "\nName[pt_BR]=Tiro ao Balão\n", "\nGenericName=Balloon shooting game\n",
         "\nGenericName[pt_BR]=Jogo de tiro ao balão\n",
         "\nComment=Shoot the rising balloons with the mouse before they escape over the top\n",
         "\nComment[pt_BR]=Acerte os balões com o mouse antes que escapem pelo alto\n",
         "\nKeywords=balloon;shooting;shooter;arcade;mouse;\n",
         "\nKeywords[pt_BR]=balão;balões;tiro;arcade;mouse;\n", "\nExec=\"/usr/games/tiro-ao-balao\"\n",
         "\nIcon=tiro-ao-balao\n", "\nTerminal=false\n", "\nStartupWMClass=Allegro\n", "\nCategories=Game;ArcadeGame;\n"},
        "the menu entry");
}

TEST_F(Documents, AppStreamDataIsValidAndNamesTheMenuEntry) {
    const std::string file = staged_.path("share/metainfo/org.example.tiro_ao_balao.metainfo.xml");
    // With --no-net the validator doesn't try to reach the addresses in the file, so the result
    // doesn't depend on a network.
    const auto check =
        install::capture(staged_.scratch(), "appstreamcli validate --no-net --pedantic " + shellQuoted(file));
    EXPECT_EQ(check.code, 0) << check.output;
    // --pedantic adds remarks of lower severity to the report. Only lines starting with "E:" or
    // "W:" count here; the full report is shown on failure.
    EXPECT_EQ(install::errorsAndWarnings(check.output), "") << check.output;

    const std::string metainfo = readFile(file);
    // The version comes from the build's PROJECT_VERSION, so the newest release entry must keep up
    // with it. That part stops right after the opening quote of the date, which leaves the date
    // itself free.
    expectHolds(metainfo,
                {"<id>org.example.tiro_ao_balao</id>", "<metadata_license>CC0-1.0</metadata_license>",
                 "<project_license>MIT</project_license>", "<name>Tiro ao Balão</name>",
                 "<name xml:lang=\"pt_BR\">Tiro ao Balão</name>",
                 "<summary>Shoot the rising balloons before they escape</summary>",
                 "<summary xml:lang=\"pt_BR\">Acerte os balões antes que escapem pelo alto</summary>",
                 "<launchable type=\"desktop-id\">tiro-ao-balao.desktop</launchable>",
                 "<developer_name>Desenvolvedores do Tiro ao Balão</developer_name>", "<content_rating type=\"oars-1.1\">", "<category>ArcadeGame</category>",
                 "<release version=\"" PROJECT_VERSION "\" date=\"", "<caption>The menu</caption>",
                 "<caption>A game</caption>", "<caption>The final score</caption>",
                 "<caption>Typing a name for the table</caption>", "<caption>The high scores</caption>",
                 "<image>" TIRO_HOMEPAGE "/screenshots/menu.png</image>"},
                "the AppStream data");
}

TEST_F(Documents, ManualPageRendersCleanlyAndTellsHowToPlay) {
    const std::string file = staged_.path("share/man/man6/tiro-ao-balao.6.gz");
    expectReproducibleGzip(file);
    // -ww turns on all of groff's warnings and -z drops the formatted page, so whatever is
    // captured is a diagnostic. The exit code is that of groff, the last command of the pipe; a
    // complaint from gzip still shows up in the output.
    const auto check =
        install::capture(staged_.scratch(), "gzip -dc " + shellQuoted(file) + " | groff -ww -z -man");
    EXPECT_EQ(check.code, 0);
    EXPECT_EQ(check.output, "") << "groff warns about the manual page";

    const std::string page = gunzipped(staged_, file);
    // The parts are matched against the roff source, not the rendered page, so macros such as .SH
    // and escaped hyphens appear as written there; "\\-" in C++ is "\-" in the page.
    expectHolds(page,
                {".TH TIRO-AO-BALAO 6 ", "\"tiro-ao-balao 1.0.0\"", "\n.SH NAME\ntiro-ao-balao \\- ",
                 "\n.SH SYNOPSIS\n", "\n.SH DESCRIPTION\n", "\n.SH OPTIONS\n", "\n.SH FILES\n",
                 "\n.SH ENVIRONMENT\n", "\n.SH SEE ALSO\n",
                 // the options
                 "\\-\\-help", "\\-\\-version",
                 // the controls of every screen
                 "Up, Down", "Enter", "Mouse", "Left button, held", "Esc", "Backspace", "Space", "Continuar",
                 "Novo jogo", "Recordes", "Sair",
                 // the player's folder and what is in it
                 ".I $XDG_DATA_HOME/tiro\\-ao\\-balao/", ".I ~/.local/share/tiro\\-ao\\-balao/",
                 "docs/Register_File.dat", "\n.B XDG_DATA_HOME\n", "freepats"},
                "the manual page");
}

// The Brazilian Portuguese page, the English one translated: man renders it
// with no warning from groff, and finds it in the installed tree for a player
// whose locale is Brazilian (and the English one for anyone else).
TEST_F(Documents, BrazilianManualPageRendersCleanlyAndIsFoundUnderABrazilianLocale) {
    const std::string file = staged_.path("share/man/pt_BR/man6/tiro-ao-balao.6.gz");
    expectReproducibleGzip(file);
    // The order of the redirections matters: standard error is first sent to where the capture
    // listens, and only then is standard output, the page itself, thrown away. Swapped, both would
    // be lost and the check for silence would pass whatever groff said. The fixed locale and width
    // keep the rendering independent of the tester's terminal.
    const auto check = install::capture(
        staged_.scratch(), "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l " + shellQuoted(file) + " 2>&1 >/dev/null");
    EXPECT_EQ(check.code, 0);
    EXPECT_EQ(check.output, "") << "groff warns about the manual page";

    const std::string page = gunzipped(staged_, file);
    expectHolds(page,
                {".TH TIRO\\-AO\\-BALAO 6 ", "\"tiro\\-ao\\-balao 1.0.0\" Jogos\n",
                 "\n.SH NOME\ntiro\\-ao\\-balao \\- acerte com o mouse os balões que sobem\n", "\n.SH SINOPSE\n",
                 "\n.SH DESCRIÇÃO\n", "\n.SH OPÇÕES\n", "\n.SH \"CÓDIGO DE SAÍDA\"\n", "\n.SH ARQUIVOS\n",
                 "\n.SH AMBIENTE\n", "\n.SH \"VEJA TAMBÉM\"\n", "\\-\\-help", "\\-\\-version",
                 "Seta para cima, seta para baixo", "Botão esquerdo, pressionado", "Espaço", "Continuar",
                 "Novo jogo", "Recordes", "Sair", "docs/Register_File.dat", "XDG_DATA_HOME", "freepats"},
                "the Brazilian manual page");

    // Each pair holds a value for LANG and the page that man must pick under it.
    for (const auto& [locale, found] :
         {std::pair<std::string, std::string>{"pt_BR.UTF-8", "share/man/pt_BR/man6/tiro-ao-balao.6.gz"},
          {"C.UTF-8", "share/man/man6/tiro-ao-balao.6.gz"}}) {
        // LC_ALL, LC_MESSAGES and LANGUAGE would override LANG, so they are removed from the
        // environment first. LOCPATH lets the C library find the test's own locales, and MANPATH
        // limits the search to the staged tree, so a copy of the game installed on the machine
        // can't answer instead.
        const auto where = install::capture(
            staged_.scratch(), "env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LOCPATH=" TIRO_TEST_LOCALES " LANG=" +
                                   locale + " MANPATH=" + shellQuoted(staged_.path("share/man")) +
                                   " man -w tiro-ao-balao");
        EXPECT_EQ(where.code, 0) << where.output;
        // man -w prints the path of the page it would show and a newline. The comparison is with
        // the whole output, so a second match or a warning fails too.
        EXPECT_EQ(where.output, staged_.path(found) + "\n") << locale;
    }
}

// The game's own changelog (the Debian one goes only into the package).
TEST_F(Documents, ChangelogBeginsWithTheLatestReleaseAndItsDate) {
    const std::string file = staged_.path("share/doc/tiro-ao-balao/changelog.gz");
    expectReproducibleGzip(file);
    const std::string changelog = gunzipped(staged_, file);
    EXPECT_EQ(changelog, readFile(SOURCE_DIR "/packaging/changelog"));
    // Without any newline find() gives npos, and substr() then takes the whole text.
    const std::string latest = changelog.substr(0, changelog.find('\n'));
    // regex_match must cover the entire line, so anything after the closing bracket fails.
    EXPECT_TRUE(std::regex_match(latest, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+ \\([0-9]{4}-[0-9]{2}-[0-9]{2}\\)")))
        << latest;
    EXPECT_FALSE(std::filesystem::exists(staged_.path("share/doc/tiro-ao-balao/changelog.Debian.gz")));
}

// Debian's machine-readable form, describing the source tree's files.
TEST_F(Documents, CopyrightIsMachineReadableAndCoversCodeAndLettering) {
    const std::string copyright = readFile(staged_.path("share/doc/tiro-ao-balao/copyright"));
    EXPECT_EQ(copyright, readFile(SOURCE_DIR "/debian/copyright"));
    EXPECT_EQ(copyright.substr(0, copyright.find('\n')),
              "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    expectHolds(copyright,
                {"\nFiles: *\nCopyright: 2026 Desenvolvedores do Tiro ao Balão\nLicense: MIT\n",
                 "\nFiles: tools/assetgen/*\n", "\nFiles: docs/screenshots/*\n", "\nFiles: debian/*\n",
                 "\nLicense: MIT and OFL-1.1\n", "Comic Neue",
                 "\nLicense: MIT\n Permission is hereby granted, free of charge",
                 "\nLicense: OFL-1.1\n SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007\n"},
                "the copyright file");
    // Every pattern names a folder of the source tree.
    std::istringstream lines(copyright);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Files: ", 0) != 0) continue;
        // 7 is the length of "Files: "; what follows is a list of patterns separated by blanks.
        std::istringstream patterns(line.substr(7));
        for (std::string pattern; patterns >> pattern;) {
            const std::string folder = pattern.substr(0, pattern.rfind('*'));
            EXPECT_TRUE(std::filesystem::is_directory(SOURCE_DIR "/" + folder)) << line;
        }
    }
}

}  // namespace
