// instruments PATCH_INDEX OUT_DIR TUNE_DIR
// Puts into OUT_DIR the instruments of a patch set (PATCH_INDEX, a
// default.cfg in Allegro's numbering, such as the one the build makes from
// freepats', with the patch files beside it) that Allegro's synthesiser
// loads for the tunes of TUNE_DIR (its .mid files), and an index of them
// alone: the web page ships only those. The choice is Allegro's own, made
// again here: the patches and drums a tune's events ask for (src/midi.c,
// load_patches) and the index lines that name them (src/digmid.c,
// digmid_load_patches), so that every tune sounds as on the desktop.
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Wanted {
    std::array<bool, 128> patches{};
    std::array<bool, 128> drums{};
};

std::string file_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned long big_endian(const std::string& bytes, std::size_t at, int count) {
    unsigned long value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// A variable-length number of a track, as Allegro reads it.
unsigned long variable_length(const std::string& track, std::size_t& at) {
    unsigned long value = 0;
    unsigned char byte;
    do {
        byte = static_cast<unsigned char>(track.at(at++));
        value = value << 7 | (byte & 0x7f);
    } while (byte & 0x80);
    return value;
}

// Allegro's scan of a track's events: every program change asks for its
// patch, every note on the drum channel (9) for its drum.
void scan_track(const std::string& track, Wanted& wanted) {
    std::size_t at = 0;
    unsigned char running = 0;
    while (at < track.size()) {
        variable_length(track, at);  // the delta time
        if (at >= track.size()) break;
        unsigned char event = static_cast<unsigned char>(track[at]);
        if (event & 0x80) {
            ++at;
            if (event != 0xf0 && event != 0xf7 && event != 0xff) running = event;
        } else {
            event = running;
        }
        switch (event >> 4) {
            case 0xc: wanted.patches.at(static_cast<unsigned char>(track.at(at++)) & 0x7f) = true; break;
            case 0x9:
                if ((event & 0x0f) == 9) wanted.drums.at(static_cast<unsigned char>(track.at(at)) & 0x7f) = true;
                at += 2;
                break;
            case 0x8: case 0xa: case 0xb: case 0xe: at += 2; break;
            case 0xd: at += 1; break;
            case 0xf:
                if (event == 0xff) ++at;  // the meta event's type
                at += variable_length(track, at);
                break;
            default: throw std::runtime_error("a track without a status byte");
        }
    }
}

void scan_tune(const fs::path& file, Wanted& wanted) {
    const std::string bytes = file_bytes(file);
    if (bytes.compare(0, 4, "MThd") != 0) throw std::runtime_error(file.string() + " is no MIDI file");
    std::size_t at = 8 + big_endian(bytes, 4, 4);
    while (at + 8 <= bytes.size()) {
        const std::size_t length = big_endian(bytes, at + 4, 4);
        if (bytes.compare(at, 4, "MTrk") == 0) scan_track(bytes.substr(at + 8, length), wanted);
        at += 8 + length;
    }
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
        wanted.patches[0] = true;  // Allegro always loads the piano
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
                    if (patch >= 0 && patch < 128 && (drumMode ? wanted.drums[patch] : wanted.patches[patch])) {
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
        fs::create_directories(out);
        for (int line : chosen) {
            if (line < 0 || keep[line]) continue;
            keep[line] = true;
            const fs::path patch = words(lines[line])[1];
            fs::create_directories(out / patch.parent_path());
            fs::copy_file(index.parent_path() / patch, out / patch, fs::copy_options::overwrite_existing);
        }
        std::ofstream cfg(out / "default.cfg", std::ios::binary);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (keep[i]) cfg << lines[i] << '\n';
        }
        if (!cfg.flush()) throw std::runtime_error("cannot write " + (out / "default.cfg").string());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "instruments: %s\n", e.what());
        return 1;
    }
    return 0;
}
