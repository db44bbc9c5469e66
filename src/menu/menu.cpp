#include "menu/menu.h"

#include "play/play_loop.h"
#include "scores/records_screen.h"
#include "shell/catalogue.h"
#include "shell/layout.h"
#include "shell/resources.h"

BITMAP* box = nullptr;

void create_box() {
    box = create_bitmap(layout::SCREEN_WIDTH, layout::SCREEN_HEIGHT);
    if (box) clear_bitmap(box);
}

void release_box() { release(box); }

void SHOW_BOX(int left, int top, int right, int bottom) {
    if (!box) return;
    for (int i = 0; i < layout::BOX_OUTLINES; ++i) {
        rect(box, left, top, right, bottom, colour(layout::BOX_COLOUR));
        blit(box, screen, 0, 0, 0, 0, layout::SCREEN_WIDTH, layout::SCREEN_HEIGHT);
        left += layout::BOX_OUTLINE_STEP;
        top += layout::BOX_OUTLINE_STEP;
        right -= layout::BOX_OUTLINE_STEP;
        bottom -= layout::BOX_OUTLINE_STEP;
    }
}

void show_box(const MenuState& menu) {
    SHOW_BOX(layout::BOX_LEFT, menu.boxTop, layout::BOX_RIGHT, menu.boxBottom);
}

namespace {

// One step of the box up (-1) or down (+1), with the click.
void move_box(MenuState& menu, SAMPLE* moveSound, int step) {
    if (box) clear_bitmap(box);
    play_sample(moveSound, 255, 255, 1000, 0);
    select_entry(menu, menu.selection + step);
    show_box(menu);
}

// Records chosen: the table in view mode with the end tune, then the menu again.
void show_records(const MenuState& menu, MainAssets& a) {
    release(a.menuBackground);
    play_midi(replace_tune(a.music, path::END_TUNE), 1);
    Show_Recordes(0, true);  // view mode shows the stored table: no score of its own
    stop_midi();
    a.menuBackground = load_picture(path::MENU_BACKGROUND);
    play_midi(replace_tune(a.music, path::MENU_TUNE), 1);
    show_box(menu);
}

// Stamps an entry's picture onto the background at the entry's place.
void stamp(BITMAP* background, BITMAP* picture, layout::MenuEntry entry) {
    draw_picture(background, picture, layout::ENTRY_AT[entry].x, layout::ENTRY_AT[entry].y);
}

}  // namespace

bool menu_loop(MenuState& menu, PlayState& play, MainAssets& a) {
    while (!menu.quit) {
        // The entries are stamped onto the background itself, after it went to
        // the screen: what is stamped in one pass shows in the next.
        draw_picture(screen, a.menuBackground, 0, 0);
        if (play.paused) {
            stamp(a.menuBackground, a.menuContinue, layout::ENTRY_CONTINUE);
            menu.firstSelectable = layout::ENTRY_CONTINUE;
        }
        stamp(a.menuBackground, a.menuNewGame, layout::ENTRY_NEW_GAME);
        stamp(a.menuBackground, a.menuRecords, layout::ENTRY_RECORDS);
        stamp(a.menuBackground, a.menuExit, layout::ENTRY_EXIT);

        if (key[KEY_UP] && menu.selection > menu.firstSelectable) move_box(menu, a.moveSound, -1);
        if (key[KEY_DOWN] && menu.selection != layout::ENTRY_EXIT) move_box(menu, a.moveSound, +1);

        if (key[KEY_ENTER] &&
            (menu.selection == layout::ENTRY_NEW_GAME || menu.selection == layout::ENTRY_CONTINUE)) {
            if (!play_loop(play, menu, a)) return false;
        }
        if (key[KEY_ENTER] && menu.selection == layout::ENTRY_RECORDS) show_records(menu, a);
        if (key[KEY_ENTER] && menu.selection == layout::ENTRY_EXIT) menu.quit = true;

        rest(50);
        clear_keybuf();
    }
    return true;
}

void leave_menu(MainAssets& a, bool pausedGame) {
    release(a.menuNewGame);
    release(a.menuExit);
    release_box();
    if (pausedGame) release(a.menuContinue);
}

void release_menu_background(MainAssets& a) { release(a.menuBackground); }

void offer_continue(MainAssets& a) {
    release(a.menuContinue);
    a.menuContinue = load_picture(path::MENU_CONTINUE);
}

void reload_menu_pictures(MainAssets& a) {
    a.menuBackground = load_picture(path::MENU_BACKGROUND);
    a.menuNewGame = load_picture(path::MENU_NEW_GAME);
    a.menuExit = load_picture(path::MENU_EXIT);
}

void return_to_menu(MenuState& menu, MainAssets& a, bool pausedGame) {
    if (!pausedGame) menu.firstSelectable = layout::ENTRY_NEW_GAME;
    select_entry(menu, layout::ENTRY_NEW_GAME);
    create_box();
    show_box(menu);
    play_midi(replace_tune(a.music, path::MENU_TUNE), 1);
}
