#include "menu/menu.h"

#include "play/play_loop.h"
#include "scores/records_screen.h"
#include "shell/catalogue.h"
#include "shell/resources.h"

BITMAP* box = nullptr;

void create_box() {
    box = create_bitmap(800, 600);
    if (box) clear_bitmap(box);
}

void SHOW_BOX(int left, int top, int right, int bottom) {
    if (!box) return;
    for (int i = 0; i < 5; ++i) {
        rect(box, left, top, right, bottom, makecol(80, 80, 255));
        blit(box, screen, 0, 0, 0, 0, 800, 600);
        left += 2;
        top += 2;
        right -= 2;
        bottom -= 2;
    }
}

namespace {

constexpr int kEntryHeight = 90;

// One step of the box up (-1) or down (+1), with the click.
void move_box(MenuState& menu, SAMPLE* moveSound, int step) {
    if (box) clear_bitmap(box);
    play_sample(moveSound, 255, 255, 1000, 0);
    menu.boxTop += step * kEntryHeight;
    menu.boxBottom += step * kEntryHeight;
    SHOW_BOX(250, menu.boxTop, 480, menu.boxBottom);
    menu.selection += step;
}

// Records chosen: the table in view mode with the end tune, then the menu again.
void show_records(const MenuState& menu, const PlayState& play, MainAssets& a) {
    release(a.menuBackground);
    play_midi(replace_tune(a.music, path::END_TUNE), 1);
    Show_Recordes(play.score, true);
    stop_midi();
    a.menuBackground = load_picture(path::MENU_BACKGROUND);
    play_midi(replace_tune(a.music, path::MENU_TUNE), 1);
    SHOW_BOX(250, menu.boxTop, 480, menu.boxBottom);
}

}  // namespace

bool menu_loop(MenuState& menu, PlayState& play, MainAssets& a) {
    while (!menu.quit) {
        // The entries are stamped onto the background itself, after it went to
        // the screen: what is stamped in one pass shows in the next.
        draw_picture(screen, a.menuBackground, 0, 0);
        if (play.paused) {
            draw_picture(a.menuBackground, a.menuContinue, 280, 200);
            menu.firstSelectable = 0;
        }
        draw_picture(a.menuBackground, a.menuNewGame, 310, 290);
        draw_picture(a.menuBackground, a.menuRecords, 280, 380);
        draw_picture(a.menuBackground, a.menuExit, 315, 470);

        if (key[KEY_UP] && menu.selection > menu.firstSelectable) move_box(menu, a.moveSound, -1);
        if (key[KEY_DOWN] && menu.selection != 3) move_box(menu, a.moveSound, +1);

        if (key[KEY_ENTER] && (menu.selection == 1 || menu.selection == 0)) {
            if (!play_loop(play, menu, a)) return false;
        }
        if (key[KEY_ENTER] && menu.selection == 2) show_records(menu, play, a);
        if (key[KEY_ENTER] && menu.selection == 3) menu.quit = true;

        rest(50);
        clear_keybuf();
    }
    return true;
}
