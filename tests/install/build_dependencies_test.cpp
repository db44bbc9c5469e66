// debian/control and tools/packages.sh name the same packages: what Debian's
// tools install for a package build is what ./play and ./test install.
//   the unconditional Build-Depends: GAME_PACKAGES, but for what every Debian
//     build has (build-essential) and what the package only needs to run
//     (its Depends and Recommends, but freepats, whose index the build reads);
//   the Build-Depends under <!nocheck>: TEST_PACKAGES, but for build-essential's
//     own and what the unconditional ones already name.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

using Names = std::set<std::string>;

// The names of a bash array of tools/packages.sh.
Names listed(const std::string& array) {
    const std::string command =
        "bash -c '. \"" SOURCE_DIR "/tools/packages.sh\" && printf \"%s\\n\" \"${" + array + "[@]}\"'";
    FILE* pipe = popen(command.c_str(), "r");
    Names names;
    char line[256];
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        std::string name(line);
        name.erase(name.find_last_not_of("\n") + 1);
        if (!name.empty()) names.insert(name);
    }
    if (pipe) pclose(pipe);
    return names;
}

// A field of debian/control's first stanza (the source) or second (the
// package), its continuation lines joined.
std::string field(int stanza, const std::string& name) {
    std::ifstream control(SOURCE_DIR "/debian/control");
    std::string line, value;
    int at = 0;
    bool inside = false;
    while (std::getline(control, line)) {
        if (line.empty()) {
            ++at;
            inside = false;
        } else if (at == stanza && line.rfind(name + ":", 0) == 0) {
            value = line.substr(name.size() + 1);
            inside = true;
        } else if (inside && (line[0] == ' ' || line[0] == '\t')) {
            value += line;
        } else {
            inside = false;
        }
    }
    return value;
}

// The package names of a relation field, those restricted to <!nocheck> or not.
Names relations(const std::string& text, bool nocheck) {
    Names names;
    std::istringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        std::istringstream words(item);
        std::string name;
        if (!(words >> name) || name.rfind("${", 0) == 0) continue;
        const bool restricted = item.find("<!nocheck>") != std::string::npos;
        if (restricted == nocheck) names.insert(name == "debhelper-compat" ? "debhelper" : name);
    }
    return names;
}

Names without(Names names, const Names& others) {
    for (const std::string& other : others) names.erase(other);
    return names;
}

const Names kEveryBuildHas = {"build-essential", "dpkg-dev", "g++", "make"};
// Recommended to run, and read by the build too: the patch index is made from freepats'.
const Names kRecommendedAndBuiltFrom = {"freepats"};

TEST(BuildDependencies, AreThePackagesThatToolsPackagesShInstalls) {
    const Names game = listed("GAME_PACKAGES"), tests = listed("TEST_PACKAGES");
    ASSERT_TRUE(game.count("liballegro4-dev")) << "tools/packages.sh gave no GAME_PACKAGES";
    ASSERT_TRUE(tests.count("libgtest-dev")) << "tools/packages.sh gave no TEST_PACKAGES";
    const Names building = relations(field(0, "Build-Depends"), false);
    const Names testing = relations(field(0, "Build-Depends"), true);
    const Names running = relations(field(1, "Depends") + "," + field(1, "Recommends"), false);
    ASSERT_TRUE(running.count("x11-utils")) << "no Depends in debian/control";

    EXPECT_EQ(without(building, {"debhelper"}),
              without(without(game, kEveryBuildHas), without(running, kRecommendedAndBuiltFrom)));
    EXPECT_EQ(testing, without(without(tests, kEveryBuildHas), building));
}

}  // namespace
