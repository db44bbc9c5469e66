/*
 * Builds a temporary folder of solid-colour bitmaps, tiny sounds and a ten-line score table, and
 * makes it the working directory so that relative paths lead there. The constructor starts Allegro
 * first, since colours and bitmaps depend on it, and clears the seams last. The destructor goes
 * back to the earlier directory, deletes the folder and clears the seams again. The file helpers
 * take paths relative to the working directory, so they are meant for use while a Scratch lives.
 */
#include "scratch.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "seams.h"

const int kPointsBackground[3] = {0, 0, 90};
const int kCaption1[3] = {0, 90, 0};
const int kCaption2[3] = {90, 0, 0};
const int kRecordsBackground[3] = {0, 0, 60};
const int kNameBackground[3] = {60, 0, 0};

const char kFruitTable[] =
    "APPLE.....900\nBANANA....750\nCHERRY....600\nDATE......450\nELDER.....450\n"
    "FIG.......300\nGRAPE.....200\nKIWI......150\nLIME......100\nMANGO.....50\n";

int colour(const int rgb[3]) { return makecol(rgb[0], rgb[1], rgb[2]); }

// Red rises by 20 a digit, from 20 for 0 to 200 for 9, so a pixel's colour tells which digit was
// drawn.
int digit_colour(int d) { return makecol(20 + 20 * d, 200, 30); }

namespace {

void save_solid(const std::string& file, int width, int height, int fill) {
    BITMAP* picture = create_bitmap_ex(32, width, height);
    clear_to_color(picture, fill);
    save_bmp(file.c_str(), picture, nullptr);
    destroy_bitmap(picture);
}

// A WAV of a few 8-bit mono samples.
std::string tiny_wav() {
    // 0x80 is the middle of the unsigned 8-bit range, so the sound is 64 samples of silence.
    const std::string data(64, '\x80');
    // WAV numbers are stored low byte first: 11025, or 0x2B11, becomes 11 2B 00 00.
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8, plus 64 of data,
    // gives 100.
    return "RIFF" + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(11025) + u32(11025) +
           u16(1) + u16(8) + "data" + u32(data.size()) + data;
}

}  // namespace

Scratch::Scratch() {
    start_allegro();
    previous_ = std::filesystem::current_path();
    // A writable array, because mkdtemp replaces the X characters in place.
    char name[] = "/tmp/scores-test-XXXXXX";
    root_ = mkdtemp(name);
    std::filesystem::current_path(root_);
    for (const char* folder : {"images", "sounds", "docs"}) std::filesystem::create_directory(folder);
    for (int d = 0; d < 10; ++d) {
        save_solid("images/points_number_" + std::to_string(d) + ".bmp", kDigitWidth, kDigitHeight,
                   digit_colour(d));
    }
    save_solid("images/menu_points.bmp", 800, 600, colour(kPointsBackground));
    save_solid("images/points_1.bmp", 40, 20, colour(kCaption1));
    save_solid("images/points_2.bmp", 40, 20, colour(kCaption2));
    save_solid("images/recordes.bmp", 800, 600, colour(kRecordsBackground));
    save_solid("images/WriteName.bmp", 800, 600, colour(kNameBackground));
    write("sounds/Explosion4.wav", tiny_wav());
    write("sounds/Cursor2.wav", tiny_wav());
    write("docs/Register_File.dat", kFruitTable);
    reset_seams();
}

Scratch::~Scratch() {
    // The process leaves the folder before it is removed.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
    reset_seams();
}

void Scratch::write(const std::string& relative, const std::string& bytes) const {
    std::ofstream(relative, std::ios::binary) << bytes;
}

std::string Scratch::read(const std::string& relative) const {
    std::ifstream file(relative, std::ios::binary);
    // A file that could not be opened yields an iterator already at its end, hence "".
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Scratch::remove(const std::string& relative) const { std::filesystem::remove(relative); }

std::string Scratch::docs() const {
    // A directory is listed in no fixed order; the set sorts the names so that a test can compare
    // one string.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("docs")) {
        names.insert(entry.path().filename().string());
    }
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : " ") + n;
    return list;
}
