// The menu: a background with a see-through panel where the selection box
// shows, and the four entries as gold letters on see-through ground.
#include <algorithm>

#include "art.h"
#include "bmp_writer.h"
#include "pictures.h"
#include "shell/catalogue.h"
#include "shell/layout.h"

namespace {

using layout::BOX_LEFT;
using layout::BOX_RIGHT;
using layout::ENTRY_AT;

struct EntryPicture {
    const char* file;
    const char* text;
    layout::Point at;  // where the menu stamps the picture
};

constexpr EntryPicture ENTRIES[] = {{path::MENU_CONTINUE, "Continuar", ENTRY_AT[layout::ENTRY_CONTINUE]},
                                    {path::MENU_NEW_GAME, "Novo jogo", ENTRY_AT[layout::ENTRY_NEW_GAME]},
                                    {path::MENU_RECORDS, "Recordes", ENTRY_AT[layout::ENTRY_RECORDS]},
                                    {path::MENU_EXIT, "Sair", ENTRY_AT[layout::ENTRY_EXIT]}};

// The box's outlines take BOX_INSET px on every side; each picture stands
// below its box's top by the same drop, and fills the box inside the outlines.
constexpr int BOX_INSET = (layout::BOX_OUTLINES - 1) * layout::BOX_OUTLINE_STEP + 1;
constexpr int PICTURE_DROP = ENTRY_AT[0].y - layout::box_top(0);
constexpr int ENTRY_HEIGHT = layout::BOX_HEIGHT - PICTURE_DROP - BOX_INSET;
// The see-through panel spans the boxes of all four entries.
constexpr int PANEL_TOP = layout::box_top(layout::ENTRY_CONTINUE);
constexpr int PANEL_BOTTOM = layout::box_top(layout::ENTRY_EXIT) + layout::BOX_HEIGHT;
// The entries' letters line up on one left edge, just past the rightmost stamp.
constexpr int TEXT_LEFT = std::max({ENTRY_AT[0].x, ENTRY_AT[1].x, ENTRY_AT[2].x, ENTRY_AT[3].x}) + 3;

int entry_width(const EntryPicture& entry) { return BOX_RIGHT - BOX_INSET + 1 - entry.at.x; }

void write_entries(const std::string& gameDir) {
    TextStyle style{40, tone::GOLD, tone::EMBER, 2};
    int size = style.size;
    for (const EntryPicture& entry : ENTRIES) {
        size = std::min(
            size,
            fitted(entry.text, style, entry_width(entry) - (TEXT_LEFT - entry.at.x), ENTRY_HEIGHT).size);
    }
    style.size = size;
    const int baseline = ENTRY_HEIGHT / 2 + size * 7 / 20;  // capitals centred in the box
    for (const EntryPicture& entry : ENTRIES) {
        Canvas canvas = make_canvas(entry_width(entry), ENTRY_HEIGHT);
        const Label label = make_label(entry.text, style);
        const int x = TEXT_LEFT - entry.at.x;
        const int y = std::clamp(baseline - label.baseline(), 0, canvas.height - label.height());
        draw_label(canvas, label, style, x, y);
        write_bmp(gameDir, entry.file, canvas, tone::BLACK);  // seen on the box's black ground
    }
}

void write_background(const std::string& gameDir) {
    Canvas canvas = make_canvas(layout::SCREEN_WIDTH, layout::SCREEN_HEIGHT);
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
