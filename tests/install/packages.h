// The Debian packages of the game, read the way dpkg reads them: the one cpack
// makes from the build tree, and those the package builds made elsewhere
// (build_package.sh) leave in the build tree for the tests to check.
#pragma once

#include <map>
#include <string>

#include "installation.h"

namespace install {

// What a command line writes on standard output; "" when it fails.
std::string output(const Scratch& scratch, const std::string& commandLine);

// Makes the .deb from the build tree as a packager does, in the scratch
// folder; its path ("" when cpack made none, with a failed expectation).
std::string makeDeb(const Scratch& scratch);

// The .deb that a package build (build_package.sh cpack|dh) left for the
// tests, the game's own, not its debug symbols; "" when there is none.
std::string builtDeb(const std::string& build);
// Another file of that build, by name.
std::string builtFile(const std::string& build, const std::string& name);
// Why that build was skipped (a tool it needs is missing); "" when it ran.
std::string skippedBuild(const std::string& build);

// The source tree's latest Debian version ("1.0.0-1"), from debian/changelog.
std::string debianVersion(const Scratch& scratch);

// A package's entries, "./usr/..." as dpkg-deb lists them, each with its mode,
// owner and link target: "drwxr-xr-x root/root", "lrwxrwxrwx root/root -> x".
std::map<std::string, std::string> debEntries(const Scratch& scratch, const std::string& deb);

// A package's control fields, continuation lines included.
std::map<std::string, std::string> controlFields(const Scratch& scratch, const std::string& deb);

// The bytes of one file in a package ("./usr/...").
std::string debFile(const Scratch& scratch, const std::string& deb, const std::string& path);

// The hardening features Debian builds its programs with that hardening-check
// does not find in the game's program as the package holds it (stripped):
// one line each, "" when it has them all.
std::string missingHardening(const Scratch& scratch, const std::string& deb);

// The members of two packages that differ, one line each: those of the ar
// archive, then those of the control and data tarballs whose listing (mode,
// owner, size, time, link target) or bytes differ. "" when none does.
std::string debDifferences(const Scratch& scratch, const std::string& deb, const std::string& other);

}  // namespace install
