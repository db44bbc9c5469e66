/*
 * Turns a captured image and a colour into a yes-or-no test per pixel, which the text, colour and
 * box readers then share. linux_menu runs the Linux game in a folder of its own and uses the box
 * reader to pick out a finished menu frame.
 */
#include "window.h"

#include "headless.h"
#include "menu_box.h"
#include "shown_picture.h"

Ink ink_of(const e2e::Image& image, expected::Colour colour) {
    // Holds the image by reference, so the Ink must not outlive it. Points outside the image count
    // as not inked, so a reader may probe past the edges.
    return [&image, colour](int x, int y) {
        return x >= 0 && y >= 0 && x < image.width && y < image.height && image.at(x, y) == colour;
    };
}

std::string read_text(const e2e::Image& image, expected::Point at, int count, expected::Colour colour, int pitch) {
    start_headless_allegro();  // the font's glyphs come from the library
    return read_text(ink_of(image, colour), at.x, at.y, pitch, count);
}

bool has_colour(const e2e::Image& image, int left, int top, int width, int height, expected::Colour colour) {
    return has_ink(ink_of(image, colour), left, top, width, height);
}

int box_entry(const e2e::Image& image) {
    if (image.empty()) return -1;
    return box_entry(ink_of(image, expected::BOX_BLUE));
}

e2e::Image linux_menu() {
    e2e::GameDir dir;
    e2e::Session linux(dir);
    const ShownPicture newGame(dir, "images/imagem_menu_1.bmp"), records(dir, "images/imagem_menu_4.bmp"),
        exit(dir, "images/imagem_menu_2.bmp");
    if (!linux.waitForWindow()) return {};
    return linux.waitForScreen([&](const e2e::Image& i) {
        return box_entry(i) == expected::NEW_GAME && newGame.at(i, 310, 290) && records.at(i, 280, 380) &&
               exit.at(i, 315, 470);
    });
}
