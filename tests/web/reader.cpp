// web_reader GAME_DIR: reads the web page's canvas for the web tests
// (tests/web/*.py), with the desktop tests' own readers: the selection box,
// the play field, the score screens' text in the library's font, and the
// game's pictures as the library loads them. One request a line on standard
// input, one answer a line on standard output:
//   box FRAME                     the entry the box is on, -1 for none
//   in_play FRAME                 1 when a game is being played
//   hud FRAME                     "SCORE LIVES" (-1 for what is not shown)
//   balloon FRAME X Y             "X Y" of a balloon, past the crosshair at X Y; "none"
//   points FRAME | table FRAME    1 when that screen's prompt is shown
//   row FRAME Y grey|yellow       the table row at Y
//   echo FRAME                    the name typed so far
//   picture FRAME FILE X Y [TOP BOTTOM]   1 when the game folder's picture is shown at X Y
//   linux_menu OUT                the Linux build's menu, as OUT's raw frame
//   linux_instruments             the instrument files the Linux build loads for
//                                 its three tunes ("Tone_000/...pat ..."), once
//                                 it has played them all
// A FRAME is a file of 800 x 600 RGBA pixels, row by row from the top.
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "field_reader.h"
#include "recording.h"
#include "records_screens.h"
#include "shown_picture.h"
#include "three_tunes.h"
#include "window.h"

namespace {

e2e::Image read_frame(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    e2e::Image image;
    image.width = expected::WINDOW_WIDTH;
    image.height = expected::WINDOW_HEIGHT;
    if (bytes.size() != static_cast<std::size_t>(image.width) * image.height * 4) return {};
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = {static_cast<std::uint8_t>(bytes[4 * i]), static_cast<std::uint8_t>(bytes[4 * i + 1]),
                           static_cast<std::uint8_t>(bytes[4 * i + 2])};
    }
    return image;
}

// The Linux game through its three tunes (three_tunes.h).
std::string linux_instruments() {
    e2e::GameDir dir;
    const music::Recording output;
    e2e::Session linux(dir, music::three_tunes_options(output));
    if (!music::through_the_three_tunes(linux)) return "the Linux game did not play its three tunes";
    std::string files;
    for (const std::string& file : linux.openedFiles()) {
        if (file.size() < 4 || file.compare(file.size() - 4, 4, ".pat") != 0) continue;
        // The folder and the file: Tone_000/000_Acoustic_Grand_Piano.pat
        const std::string named = file.substr(file.rfind('/', file.rfind('/') - 1) + 1);
        if (files.find(named) == std::string::npos) files += named + ' ';
    }
    return files;
}

void write_frame(const e2e::Image& image, const std::string& file) {
    std::ofstream out(file, std::ios::binary);
    for (const e2e::Rgb& pixel : image.pixels) {
        const char rgba[4] = {static_cast<char>(pixel.r), static_cast<char>(pixel.g), static_cast<char>(pixel.b),
                              static_cast<char>(255)};
        out.write(rgba, 4);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " GAME_DIR\n";
        return 2;
    }
    const e2e::GameDir dir(argv[1]);
    const FieldReader field(dir);
    std::map<std::string, std::unique_ptr<ShownPicture>> pictures;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream request(line);
        std::string command, file;
        request >> command >> file;
        if (command == "linux_instruments") {
            std::cout << linux_instruments() << std::endl;
            continue;
        }
        if (command == "linux_menu") {
            write_frame(linux_menu(), file);
            std::cout << "done" << std::endl;
            continue;
        }
        const e2e::Image frame = read_frame(file);
        if (frame.empty()) {
            std::cout << "no frame" << std::endl;
        } else if (command == "box") {
            std::cout << box_entry(frame) << std::endl;
        } else if (command == "in_play") {
            std::cout << in_play(frame) << std::endl;
        } else if (command == "hud") {
            const Hud hud = FieldReader::hud(frame);
            std::cout << hud.score << ' ' << hud.lives << std::endl;
        } else if (command == "balloon") {
            Point pointer{};
            request >> pointer.x >> pointer.y;
            const std::optional<Point> balloon = field.balloon(frame, pointer);
            if (balloon) {
                std::cout << balloon->x << ' ' << balloon->y << std::endl;
            } else {
                std::cout << "none" << std::endl;
            }
        } else if (command == "points") {
            std::cout << records::points_shown(frame) << std::endl;
        } else if (command == "table") {
            std::cout << records::table_shown(frame) << std::endl;
        } else if (command == "row") {
            int y = 0;
            std::string colour;
            request >> y >> colour;
            std::cout << records::row(frame, y, colour == "yellow" ? records::kYellow : records::kGrey) << std::endl;
        } else if (command == "echo") {
            std::cout << records::echo(frame) << std::endl;
        } else if (command == "picture") {
            std::string relative;
            int x = 0, y = 0, top = 0, bottom = -1;
            request >> relative >> x >> y;
            request >> top >> bottom;
            auto& picture = pictures[relative];
            if (!picture) picture = std::make_unique<ShownPicture>(dir, relative);
            std::cout << picture->at(frame, x, y, top, bottom) << std::endl;
        } else {
            std::cout << "unknown request" << std::endl;
        }
    }
    return 0;
}
