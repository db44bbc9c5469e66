// One version everywhere: project() names it, and every other place that
// tells it (the launcher, the manual page, the AppStream release, both
// changelogs, the package) must say the same, with one release date.
#include <gtest/gtest.h>

#include <regex>

#include "installation.h"
#include "packages.h"

using install::Installation;
using install::shellQuoted;

namespace {

// The first group of the first match of `pattern` in `text`; "" when none.
std::string group(const std::string& text, const std::string& pattern) {
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : "";
}

TEST(Version, EveryPlaceNamesTheProjectsVersion) {
    Installation staged(Installation::STAGED);
    install::Scratch scratch;
    const auto gunzipped = [&](const std::string& file) {
        return install::output(scratch, "gzip -dc " + shellQuoted(staged.path(file)));
    };
    const std::string page = gunzipped("share/man/man6/tiro-ao-balao.6.gz");
    const std::string brazilianPage = gunzipped("share/man/pt_BR/man6/tiro-ao-balao.6.gz");
    const std::string metainfo =
        install::readFile(staged.path("share/metainfo/org.example.tiro_ao_balao.metainfo.xml"));
    const std::string changelog = gunzipped("share/doc/tiro-ao-balao/changelog.gz");
    const std::string debian = install::debianVersion(scratch);
    const std::string deb = install::builtDeb("here");  // PackageBuild.Here
    ASSERT_FALSE(deb.empty()) << "cpack made no .deb";

    const std::pair<const char*, std::string> places[] = {
        {"the launcher's --version",
         group(install::output(scratch, shellQuoted(staged.launcher()) + " --version"), "^tiro-ao-balao (\\S+)\n$")},
        {"the manual page's title line", group(page, "\n\\.TH TIRO-AO-BALAO 6 \\S+ \"tiro-ao-balao (\\S+)\"")},
        {"the Brazilian manual page's title line",
         group(brazilianPage, "\n\\.TH TIRO\\\\-AO\\\\-BALAO 6 \\S+ \"tiro\\\\-ao\\\\-balao (\\S+)\"")},
        {"the AppStream release", group(metainfo, "<release version=\"([^\"]+)\"")},
        {"the changelog's latest entry", group(changelog, "^(\\S+) \\(")},
        {"debian/changelog's latest entry", group(debian, "^(.+)-[^-]+$")},
        {"the package's version", group(install::controlFields(scratch, deb)["Version"], "^(.+)-[^-]+$")},
    };
    for (const auto& [place, version] : places) EXPECT_EQ(version, PROJECT_VERSION) << place;
    EXPECT_EQ(install::controlFields(scratch, deb)["Version"], debian) << "the package's Debian revision";

    // The release's date, from the changelog, in the other places that tell it.
    const std::string date = group(changelog, "^\\S+ \\((\\d{4}-\\d{2}-\\d{2})\\)\n");
    ASSERT_FALSE(date.empty()) << changelog;
    EXPECT_EQ(group(metainfo, "<release version=\"[^\"]+\" date=\"([^\"]+)\""), date);
    EXPECT_EQ(group(page, "\n\\.TH TIRO-AO-BALAO 6 (\\S+) "), date);
}

}  // namespace
