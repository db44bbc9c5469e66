// One whole session under valgrind's memcheck: no block that the game's own
// code allocated may be lost, definitely or indirectly, and no other memcheck
// error (an uninitialised value, a bad read or write) may pass through the
// game's code. Allegro's one-time allocations go to valgrind.supp, each with
// its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "session.h"

namespace {

// The text between <tag> and </tag> from `from` on; npos-safe.
std::string between(const std::string& text, const std::string& tag, std::size_t from = 0) {
    const std::size_t start = text.find("<" + tag + ">", from);
    if (start == std::string::npos) return "";
    const std::size_t body = start + tag.size() + 2;
    return text.substr(body, text.find("</" + tag + ">", body) - body);
}

// memcheck's errors, from its XML log, whose stack passes through the game
// executable; of the leaks only the definite and indirect ones are logged.
std::vector<std::string> games_own_errors(const std::string& xml, const std::string& executable) {
    std::vector<std::string> errors;
    for (std::size_t at = xml.find("<error>"); at != std::string::npos; at = xml.find("<error>", at + 1)) {
        const std::string error = xml.substr(at, xml.find("</error>", at) - at);
        if (error.find("<obj>" + executable + "</obj>") == std::string::npos) continue;
        const std::string leak = between(between(error, "xwhat"), "text");
        std::string record =
            between(error, "kind") + ": " + (leak.empty() ? between(error, "what") : leak) + "\n";
        for (std::size_t f = error.find("<frame>"); f != std::string::npos;
             f = error.find("<frame>", f + 1)) {
            const std::string frame = error.substr(f, error.find("</frame>", f) - f);
            record += "    " + between(frame, "fn") + "  " + between(frame, "file") + ":" +
                      between(frame, "line") + "\n";
        }
        errors.push_back(record);
    }
    return errors;
}

TEST(Valgrind, WholeSessionLosesNoBlockOfTheGame) {
    e2e::GameDir dir;
    quality::write_beatable_table(dir);
    const std::string log = dir.path("memcheck.xml");
    e2e::Options options;
    options.restScale = quality::kRestScale;
    options.command = {"valgrind", "--tool=memcheck", "--leak-check=full",
                       "--show-leak-kinds=definite,indirect", "--num-callers=40",
                       "--child-silent-after-fork=yes",
                       // The screens that wait for Enter poll without sleeping;
                       // without fair scheduling that loop starves Allegro's
                       // input thread and the key is never seen.
                       "--fair-sched=yes", "--suppressions=" VALGRIND_SUPPRESSIONS, "--xml=yes",
                       "--xml-file=" + log, dir.executable()};
    e2e::Session game(dir, options);
    ASSERT_TRUE(game.waitForWindow(e2e::Millis(60000))) << game.stderrText();
    quality::Driver driver(game, dir, {6});
    driver.whole_session("valgrind");
    const e2e::ExitStatus exit = game.waitForExit(e2e::Millis(120000));
    EXPECT_TRUE(exit.finished && !exit.signaled && exit.code == 0) << exit;
    const std::string xml = dir.read("memcheck.xml");
    ASSERT_NE(xml.find("</valgrindoutput>"), std::string::npos) << "memcheck did not finish its log";
    std::string report;
    for (const std::string& error : games_own_errors(xml, dir.executable())) report += error;
    EXPECT_TRUE(report.empty()) << report;
}

}  // namespace
