// The table a fresh installation starts with: modest scores a first game can beat.
#include <cstdio>
#include <cstdlib>

#include "generator.h"
#include "shell/catalogue.h"

namespace {

struct Entry {
    const char* name;  // ten characters, filled with full stops
    int score;
};

constexpr Entry FRESH_TABLE[10] = {
    {"MARIA.....", 300}, {"JOAO......", 250}, {"ANA.......", 200}, {"PEDRO.....", 160}, {"JULIA.....", 120},
    {"LUCAS.....", 90},  {"BIA.......", 60},  {"RAFA......", 40},  {"TETE......", 20},  {"ZECA......", 10}};

}  // namespace

void write_high_scores(const std::string& gameDir) {
    const std::string file = gameDir + "/" + platform_path(path::HIGH_SCORES);
    std::FILE* out = std::fopen(file.c_str(), "w");
    bool ok = out != nullptr;
    for (const Entry& entry : FRESH_TABLE) {
        ok = ok && std::fprintf(out, "%s%d\n", entry.name, entry.score) > 0;
    }
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", file.c_str());
        std::exit(1);
    }
}
