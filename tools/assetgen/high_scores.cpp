// The table a fresh installation starts with: modest scores a first game can beat.
#include <string>

#include "game_file.h"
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
    std::string text;
    for (const Entry& entry : FRESH_TABLE) text += entry.name + std::to_string(entry.score) + "\n";
    write_game_file(gameDir, path::HIGH_SCORES, Bytes(text.begin(), text.end()));
}
