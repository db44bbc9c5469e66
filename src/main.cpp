// The program's entry and exit: start-up, the menu loop, shutdown.
#include <allegro.h>

#include <initializer_list>

#include "menu/menu.h"
#include "play/balloon_field.h"
#include "scores/first_start.h"
#include "shell/catalogue.h"
#include "shell/lifecycle.h"
#include "shell/main_assets.h"
#include "shell/resources.h"

namespace {

// What the menu needs before it is first shown. Each group is loaded whole
// before its one test, so one message stands for any missing member.
bool load_menu_assets(MainAssets& a) {
    a.menuBackground = load_picture(path::MENU_BACKGROUND);
    a.menuContinue = load_picture(path::MENU_CONTINUE);
    a.menuNewGame = load_picture(path::MENU_NEW_GAME);
    a.menuExit = load_picture(path::MENU_EXIT);
    a.menuRecords = load_picture(path::MENU_RECORDS);
    if (!a.menuBackground || !a.menuContinue || !a.menuNewGame || !a.menuExit || !a.menuRecords) {
        show_message(MSG_MENU_PICTURES);
        return false;
    }
    a.crosshair = load_picture(path::CROSSHAIR);
    if (!a.crosshair) {
        show_message(MSG_CROSSHAIR);
        return false;
    }
    // No focus point: the pointer's position is the picture's top-left corner.
    set_mouse_sprite(a.crosshair);
    a.moveSound = load_effect(path::MOVE_SOUND);
    a.music = load_tune(path::MENU_TUNE);
    if (!a.moveSound || !a.music) {
        show_message(MSG_INITIAL_SOUNDS);
        return false;
    }
    return true;
}

// Everything still held when the player leaves, so the run ends with nothing
// left allocated by the game.
void release_everything(MainAssets& a) {
    release(a.music);
    release(a.moveSound);
    set_mouse_sprite(nullptr);
    for (BITMAP** picture : {&a.menuBackground, &a.menuContinue, &a.menuNewGame, &a.menuExit, &a.menuRecords,
                             &a.crosshair, &a.mouseLayer, &a.sky}) {
        release(*picture);
    }
    release_box();
    release_effect_sounds();
}

}  // namespace

int main() {
    // Before the window: a player without a table is told so, without one.
    if (!prepare_player_files()) return 1;
    if (!init()) {
        show_message(MSG_NO_WINDOW);
        return 1;
    }
    MenuState menu;
    PlayState play;
    MainAssets assets;
    if (!load_menu_assets(assets)) return 1;

    create_box();
    show_box(menu);
    play_midi(assets.music, 1);

    if (!menu_loop(menu, play, assets)) return 1;

    release_everything(assets);
    deinit();
    return 0;
}
END_OF_MAIN()
