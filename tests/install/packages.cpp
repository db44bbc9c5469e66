/*
 * Turns Debian packages into values that tests can compare, by running dpkg-deb, ar, tar, cpack
 * and hardening-check through the shell. Nearly every reader goes through output(), which captures
 * a command's standard output in a file of the scratch folder; the text is then cut into lines and
 * words and gathered in maps keyed by path or field name. A failed command yields an empty text,
 * and so an empty map instead of an exception. Comparing two packages goes further: both are
 * unpacked in the scratch folder and matched member by member.
 */
#include "packages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace install {

namespace {

// A final newline adds no empty last item: "a\nb\n" gives "a" and "b", and an empty text gives no
// lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

// The words of a listing line, the rest after `count` of them kept whole.
std::vector<std::string> fields(const std::string& line, std::size_t count) {
    // The result has `count` + 1 items even for a short line, whose missing words stay empty, so
    // callers can index words[5] after asking for 5. The rest is read by getline so that a path
    // with spaces stays in one piece.
    std::istringstream in(line);
    std::vector<std::string> words(count);
    for (auto& word : words) in >> word;
    std::string rest;
    std::getline(in >> std::ws, rest);
    words.push_back(rest);
    return words;
}

// Member name -> listing and bytes, for one archive level of a package.
using Manifest = std::map<std::string, std::string>;

// A tarball's entries, unpacked into `folder`: `tar -tv` gives
// "mode owner size date time path[ -> target]".
void addTarball(const Scratch& scratch, const std::string& tarball, const std::string& folder,
                const std::string& level, Manifest& manifest) {
    fs::create_directories(folder);
    EXPECT_EQ(run("tar -xf " + shellQuoted(tarball) + " -C " + shellQuoted(folder)), 0) << tarball;
    for (const std::string& line : lines(output(scratch, "tar -tv --full-time -f " + shellQuoted(tarball)))) {
        const auto words = fields(line, 5);
        // Without an arrow find gives npos, and substr then keeps the whole path.
        const std::string path = words[5].substr(0, words[5].find(" -> "));
        std::string entry = line + "\n";
        // Only regular files, whose mode starts with '-', have bytes to read; for folders and
        // links the listing line alone is compared.
        if (words[0][0] == '-') entry += readFile(folder + "/" + path);
        // The level keeps apart equal paths of the two tarballs, such as "control ./" and "data
        // ./".
        manifest[level + " " + path] = entry;
    }
}

// Every member of a package, unpacked into the scratch folder under `label`.
Manifest manifest(const Scratch& scratch, const std::string& deb, const std::string& label) {
    Manifest members;
    const std::string quoted = shellQuoted(deb);
    // `ar tv`: "mode uid/gid size month day time year name"
    for (const std::string& line : lines(output(scratch, "ar tv " + quoted))) {
        // The name is what follows the last space, so this relies on member names without spaces.
        const std::string name = line.substr(line.find_last_of(' ') + 1);
        members["ar " + name] = line + "\n" + output(scratch, "ar p " + quoted + " " + shellQuoted(name));
    }
    // The label gives each package its own files, such as "first data.tar" unpacked into "first
    // data", so that two packages can share one scratch folder.
    const std::string base = scratch.path() + "/" + label;
    for (const std::string level : {"control", "data"}) {
        const std::string tarball = base + " " + level + ".tar";
        const std::string part = level == "control" ? "--ctrl-tarfile" : "--fsys-tarfile";
        EXPECT_EQ(run("dpkg-deb " + part + " " + quoted + " > " + shellQuoted(tarball)), 0) << deb;
        addTarball(scratch, tarball, base + " " + level, level, members);
    }
    return members;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

std::string output(const Scratch& scratch, const std::string& commandLine) {
    // Each call overwrites the same file, which is read back before returning. In a pipeline the
    // redirection and the exit status are those of the last command.
    const std::string file = scratch.path() + "/output";
    return run(commandLine + " > " + shellQuoted(file)) == 0 ? readFile(file) : "";
}

std::string makeDeb(const Scratch& scratch) {
    // cpack's own messages go to standard error. The search below takes the first .deb it meets,
    // so the scratch folder should hold no other beforehand.
    const int built = run(shellQuoted(CPACK_COMMAND_PATH) + " -G DEB --config " +
                          shellQuoted(std::string(BUILD_DIR) + "/CPackConfig.cmake") + " -B " +
                          shellQuoted(scratch.path()) + " >&2");
    EXPECT_EQ(built, 0) << "cpack failed";
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
        if (entry.path().extension() == ".deb") return entry.path();
    }
    return "";
}

std::string builtFile(const std::string& build, const std::string& name) {
    return std::string(PACKAGE_BUILDS) + "/" + build + "/" + name;
}

std::string skippedBuild(const std::string& build) { return readFile(builtFile(build, "skipped")); }

std::string builtDeb(const std::string& build) {
    // With an error code, a build folder that doesn't exist gives an empty iteration, and so "",
    // where the plain constructor would throw.
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(std::string(PACKAGE_BUILDS) + "/" + build, missing)) {
        const std::string name = entry.path().filename();
        if (entry.path().extension() == ".deb" && name.find("-dbgsym_") == std::string::npos) return entry.path();
    }
    return "";
}

std::string debianVersion(const Scratch& scratch) {
    return firstLine(
        output(scratch, "dpkg-parsechangelog -l " + shellQuoted(SOURCE_DIR "/debian/changelog") + " -S Version"));
}

std::map<std::string, std::string> debEntries(const Scratch& scratch, const std::string& deb) {
    std::map<std::string, std::string> entries;
    for (const std::string& line : lines(output(scratch, "dpkg-deb -c " + shellQuoted(deb)))) {
        const auto words = fields(line, 5);  // mode owner size date time path[ -> target]
        const std::size_t arrow = words[5].find(" -> ");
        const std::string target = arrow == std::string::npos ? "" : words[5].substr(arrow);
        // Size and time are left out, so packages built at different moments can compare equal. A
        // link listed as "./a -> b" is stored under "./a" with " -> b" after its mode and owner.
        entries[words[5].substr(0, arrow)] = words[0] + " " + words[1] + target;
    }
    return entries;
}

std::map<std::string, std::string> controlFields(const Scratch& scratch, const std::string& deb) {
    std::map<std::string, std::string> control;
    std::string name;
    for (const std::string& line : lines(output(scratch, "dpkg-deb -f " + shellQuoted(deb)))) {
        // A line that starts with a space continues the field last named, and keeps its newline
        // and indentation. Other lines are split at the first ": ", so a later one stays in the
        // value.
        if (!line.empty() && line[0] == ' ') {
            control[name] += "\n" + line;
        } else if (const std::size_t colon = line.find(": "); colon != std::string::npos) {
            name = line.substr(0, colon);
            control[name] = line.substr(colon + 2);
        }
    }
    return control;
}

std::string debFile(const Scratch& scratch, const std::string& deb, const std::string& path) {
    return output(scratch, "dpkg-deb --fsys-tarfile " + shellQuoted(deb) + " | tar -xOf - " + shellQuoted(path));
}

std::string missingHardening(const Scratch& scratch, const std::string& deb) {
    const std::string program = scratch.path() + "/packaged program";
    writeFile(program, debFile(scratch, deb, "./usr/lib/games/tiro-ao-balao/tiro-ao-balao"));
    // Written out here, not taken from the tool: what Debian 12's
    // dpkg-buildflags gives with hardening=+all. Control-flow protection is
    // not among them there, so the tool is told not to ask for it.
    const std::vector<std::string> features = {"Position Independent Executable", "Stack protected",
                                               "Fortify Source functions", "Read-only relocations",
                                               "Immediate binding"};
    const auto report = capture(scratch.path(), "hardening-check --nocfprotection " + shellQuoted(program));
    // A failing exit status puts the whole report in the result, so it is not empty even if every
    // feature below is found.
    std::string missing = report.code == 0 ? "" : "hardening-check failed:\n" + report.output;
    for (const std::string& feature : features) {
        // The match ends at "yes", so remarks the tool adds after it don't matter.
        if (report.output.find(" " + feature + ": yes") == std::string::npos) missing += feature + "\n";
    }
    return missing;
}

std::string debDifferences(const Scratch& scratch, const std::string& deb, const std::string& other) {
    const Manifest first = manifest(scratch, deb, "first");
    const Manifest second = manifest(scratch, other, "second");
    // The pointers refer to entries of `first` and `second`, which must outlive this map. A null
    // pointer means that package lacks the member.
    std::map<std::string, std::pair<const std::string*, const std::string*>> both;
    for (const auto& [name, entry] : first) both[name].first = &entry;
    for (const auto& [name, entry] : second) both[name].second = &entry;
    std::string differences;
    for (const auto& [name, entries] : both) {
        const auto& [a, b] = entries;
        if (!a || !b) {
            differences += name + ": only in the " + (a ? "first" : "second") + "\n";
        } else if (firstLine(*a) != firstLine(*b)) {
            differences += name + ": " + firstLine(*a) + " | " + firstLine(*b) + "\n";
        } else if (*a != *b) {
            differences += name + ": the bytes differ\n";
        }
    }
    return differences;
}

}  // namespace install
