#include "play/play_loop.h"

#include <allegro.h>

#include "menu/menu.h"
#include "play/balloon_field.h"
#include "play/frame.h"
#include "scores/points_screen.h"
#include "scores/records_screen.h"
#include "shell/catalogue.h"
#include "shell/layout.h"
#include "shell/resources.h"

namespace {

void reset(PlayState& play) {
    play.score = 0;
    play.lives = kStartingLives;
    play.balloonCount = 1;
    play.slot = 0;
    play.lost = false;
}

bool start_play(PlayState& play, const MenuState& menu, MainAssets& a) {
    const bool newGame = menu.selection == layout::ENTRY_NEW_GAME;
    stop_midi();
    leave_menu(a, play.paused);
    if (play.paused && newGame) reset(play);
    // Continue spawns nothing: its balloons go on from where they were.
    if (newGame) Create_Ballon(play.balloonX, play.balloonY, 0);
    play.paused = false;

    if (!replace_tune(a.music, path::PLAY_TUNE)) {
        show_message(MSG_PLAY_TUNE);
        return false;
    }
    a.mouseLayer = load_picture(path::MOUSE_LAYER);
    if (!a.mouseLayer) {
        show_message(MSG_MOUSE_LAYER);
        return false;
    }
    play_midi(a.music, 1);  // from its beginning, on Continue too
    release_menu_background(a);
    load();
    if (!balloons_loaded()) {
        show_message(MSG_BALLOONS);
        return false;
    }
    return true;
}

// The end tune, the points and records screens, and a fresh game state.
bool finish_lost_game(PlayState& play, MainAssets& a) {
    if (!replace_tune(a.music, path::END_TUNE)) {
        show_message(MSG_END_TUNE);
        return false;
    }
    play_midi(a.music, 1);
    Show_Points(play.score);
    Show_Recordes(play.score, false);
    reset(play);
    play.paused = false;
    stop_midi();
    release_points_pictures();
    return true;
}

// Hands the menu back as it expects to find it, with New game selected.
bool end_play(PlayState& play, MenuState& menu, MainAssets& a) {
    stop_midi();
    release_balloons();
    if (play.lost && !finish_lost_game(play, a)) return false;

    reload_menu_pictures(a);
    show_mouse(nullptr);
    release(a.mouseLayer);
    release(a.sky);  // the next frame reads its own
    return_to_menu(menu, a, play.paused);
    return true;
}

}  // namespace

bool play_loop(PlayState& play, MenuState& menu, MainAssets& a) {
    if (!start_play(play, menu, a)) return false;
    while (!play.paused && !play.lost) {
        if (!play_frame(play, a)) return false;
    }
    return end_play(play, menu, a);
}
