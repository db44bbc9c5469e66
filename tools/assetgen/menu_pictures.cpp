// The menu: a background with a see-through panel where the selection box
// shows, and the four entries as gold letters on see-through ground.
#include <algorithm>

#include "art.h"
#include "bmp_writer.h"
#include "pictures.h"
#include "shell/catalogue.h"

namespace {

struct MenuEntry {
    const char* file;
    const char* text;
    int x, y;  // where the menu stamps the picture
};

constexpr MenuEntry ENTRIES[] = {{path::MENU_CONTINUE, "Continuar", 280, 200},
                                 {path::MENU_NEW_GAME, "Novo jogo", 310, 290},
                                 {path::MENU_RECORDS, "Recordes", 280, 380},
                                 {path::MENU_EXIT, "Sair", 315, 470}};

// The selection box's outer edges are x 250 to 480 and 60 px tall from 10 px
// above each picture; its five outlines take 9 px on every side.
constexpr int BOX_LEFT = 250, BOX_RIGHT = 480, BOX_INSET = 9;
constexpr int PANEL_TOP = 190, PANEL_BOTTOM = 520;
constexpr int ENTRY_HEIGHT = 60 - 10 - BOX_INSET;
// The entries start as far right as 315, so they line up on one left edge just past it.
constexpr int TEXT_LEFT = 318;

int entry_width(const MenuEntry& entry) { return BOX_RIGHT - BOX_INSET + 1 - entry.x; }

void write_entries(const std::string& gameDir) {
    TextStyle style{40, tone::GOLD, tone::EMBER, 2};
    int size = style.size;
    for (const MenuEntry& entry : ENTRIES) {
        size = std::min(
            size, fitted(entry.text, style, entry_width(entry) - (TEXT_LEFT - entry.x), ENTRY_HEIGHT).size);
    }
    style.size = size;
    const int baseline = ENTRY_HEIGHT / 2 + size * 7 / 20;  // capitals centred in the box
    for (const MenuEntry& entry : ENTRIES) {
        Canvas canvas = make_canvas(entry_width(entry), ENTRY_HEIGHT);
        const Label label = make_label(entry.text, style);
        const int x = TEXT_LEFT - entry.x;
        const int y = std::clamp(baseline - label.baseline(), 0, canvas.height - label.height());
        draw_label(canvas, label, style, x, y);
        write_bmp(gameDir, entry.file, canvas, tone::BLACK);  // seen on the box's black ground
    }
}

void write_background(const std::string& gameDir) {
    Canvas canvas = make_canvas(800, 600);
    paint_sky(canvas);
    paint_cloud(canvas, 30, 120, 0.9f);
    paint_cloud(canvas, 560, 150, 0.8f);
    paint_cloud(canvas, 600, 440, 0.6f);
    paint_cloud(canvas, 20, 470, 0.7f);
    draw_title(canvas, "Tiro ao Balão", 84, 385, 30);
    paint_balloon(canvas, 70, 230, 1.25f, balloon::RED);
    paint_balloon(canvas, 160, 330, 0.9f, balloon::GREEN);
    paint_balloon(canvas, 56, 390, 0.75f, balloon::GREY);
    paint_balloon(canvas, 590, 240, 1.1f, balloon::GREEN);
    paint_balloon(canvas, 690, 310, 0.85f, balloon::GREY);
    paint_balloon(canvas, 600, 380, 0.95f, balloon::RED);
    // A frame around the see-through panel in which the box and the entries show.
    fill(canvas, rounded_rect(BOX_LEFT - 18, PANEL_TOP - 18, BOX_RIGHT + 18, PANEL_BOTTOM + 18, 20),
         tone::PANEL_RIM);
    fill(canvas, rounded_rect(BOX_LEFT - 13, PANEL_TOP - 13, BOX_RIGHT + 13, PANEL_BOTTOM + 13, 16),
         tone::NAVY);
    cut(canvas, BOX_LEFT, PANEL_TOP, BOX_RIGHT, PANEL_BOTTOM);
    draw_centred(canvas, "Use as setas e Enter", HINT_STYLE, 400, 560);
    write_bmp(gameDir, path::MENU_BACKGROUND, canvas, tone::SKY_MID);
}

}  // namespace

void write_menu_pictures(const std::string& gameDir) {
    write_background(gameDir);
    write_entries(gameDir);
}
