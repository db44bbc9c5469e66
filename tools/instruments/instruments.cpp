// instruments PATCH_INDEX OUT_DIR TUNE_DIR
// Puts into OUT_DIR the instruments of a patch set (PATCH_INDEX, a
// default.cfg in Allegro's numbering, such as the one the build makes from
// freepats', with the patch files beside it) that Allegro's synthesiser
// loads for the tunes of TUNE_DIR (its .mid files), and an index of them
// alone: the web page ships only those. The choice is Allegro's own, made
// again here: the patches and drums a tune's events ask for (src/midi.c,
// load_patches) and the index lines that name them (src/digmid.c,
// digmid_load_patches), so that every tune sounds as on the desktop. Each
// patch keeps only the samples the tunes' notes sound (src/digmid.c,
// digmid_key_on): every note sounds the same samples as from the whole one.
#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gus_patch.h"
#include "tune_notes.h"

namespace fs = std::filesystem;
using namespace instruments;

namespace {

std::string file_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

// A line's words as digmid splits them: blanks, tabs and '=' between them,
// a word that starts with '#' ends the line.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '=')) ++at;
        if (at >= line.size() || line[at] == '#') break;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '=') ++at;
        found.push_back(line.substr(start, at - start));
    }
    return found;
}

bool is_number(const std::string& word) {
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-') return false;
    }
    return true;
}

bool same_word(std::string a, const char* b) {
    for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a == b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PATCH_INDEX OUT_DIR TUNE_DIR\n", argv[0]);
        return 2;
    }
    try {
        const fs::path index = argv[1], out = argv[2];
        Wanted wanted;
        for (const fs::directory_entry& tune : fs::directory_iterator(argv[3])) {
            if (tune.path().extension() == ".mid") scan_tune(tune.path(), wanted);
        }

        // digmid_load_patches: the index numbers tones from 1, drums by their
        // key; a later line for the same patch takes its place.
        std::vector<std::string> lines;
        std::array<int, 256> chosen;
        chosen.fill(-1);
        std::istringstream text(file_bytes(index));
        bool drumMode = false, overrideMode = false;
        int drumStart = 0;
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            const std::vector<std::string> w = words(line);
            if (w.size() >= 2 && is_number(w[0])) {
                if (same_word(w[1], "begin_multipatch")) {
                    drumStart = std::stoi(w[0]) - 1;
                    drumMode = true;
                } else if (same_word(w[1], "override_patch")) {
                    overrideMode = true;
                } else if (!overrideMode) {
                    int patch = std::stoi(w[0]) - (drumMode ? 0 : 1);
                    if (patch >= 0 && patch < 128 && (drumMode ? wanted.loaded[DRUMS + patch] : wanted.loaded[patch])) {
                        chosen[patch + (drumMode ? drumStart : 0)] = static_cast<int>(lines.size()) - 1;
                    }
                }
            } else if (!w.empty() && same_word(w[0], "end_multipatch")) {
                drumMode = overrideMode = false;
            }
        }

        // The index keeps every line but those of patches not loaded.
        std::vector<bool> keep(lines.size(), true);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::vector<std::string> w = words(lines[i]);
            if (w.size() >= 2 && is_number(w[0]) && !same_word(w[1], "begin_multipatch") &&
                !same_word(w[1], "override_patch")) {
                keep[i] = false;
            }
        }
        // Each patch file with the samples its instruments sound, all of them
        // where a pitch bend may move a note. A patch no note sounds keeps its
        // first sample, so that it still loads.
        struct Shipped {
            std::string bytes;
            std::vector<bool> samples;
        };
        std::map<fs::path, Shipped> shipped;
        for (int instrument = 0; instrument < INSTRUMENTS; ++instrument) {
            const int line = chosen[instrument];
            if (line < 0) continue;
            keep[line] = true;
            const fs::path patch = words(lines[line])[1];
            auto [at, first] = shipped.try_emplace(patch);
            Shipped& file = at->second;
            if (first) file.bytes = file_bytes(index.parent_path() / patch);
            const std::vector<bool> sounded =
                samples_played(file.bytes, wanted.bent[instrument] ? ~std::bitset<128>() : wanted.notes[instrument]);
            file.samples.resize(sounded.size(), false);
            for (std::size_t i = 0; i < sounded.size(); ++i) file.samples[i] = file.samples[i] || sounded[i];
        }
        fs::create_directories(out);
        for (auto& [patch, file] : shipped) {
            std::vector<bool>& samples = file.samples;
            if (!samples.empty() && std::find(samples.begin(), samples.end(), true) == samples.end()) samples[0] = true;
            fs::create_directories(out / patch.parent_path());
            write_file(out / patch, patch_with(file.bytes, samples));
        }
        std::string cfg;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (keep[i]) cfg += lines[i] + '\n';
        }
        write_file(out / "default.cfg", cfg);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "instruments: %s\n", e.what());
        return 1;
    }
    return 0;
}
