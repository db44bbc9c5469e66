#include "play/frame.h"

#include <allegro.h>

#include "menu/menu.h"
#include "play/balloon_field.h"
#include "shell/catalogue.h"
#include "shell/layout.h"
#include "shell/resources.h"

namespace {

void draw_hud(BITMAP* sky, const PlayState& play) {
    const int red = colour(layout::HUD_COLOUR);
    textprintf_ex(sky, font, layout::SCORE_AT.x, layout::SCORE_AT.y, red, -1, on_screen::HUD_SCORE, play.score);
    textprintf_ex(sky, font, layout::LIVES_AT.x, layout::LIVES_AT.y, red, -1, on_screen::HUD_LIVES, play.lives);
}

}  // namespace

bool play_frame(PlayState& play, MainAssets& a) {
    // Every frame starts from the picture's file: the sky is stamped on, never cleaned.
    release(a.sky);
    a.sky = load_picture(path::SKY);
    if (!a.sky) {
        show_message(MSG_SKY);
        return false;
    }
    show_mouse(a.mouseLayer);
    for (int i = 0; i < play.balloonCount; ++i) {
        draw_picture(a.sky, ballon[i], play.balloonX[i], play.balloonY[i]);
    }

    const int hit = BallonShot(mouse_x, mouse_y, play.balloonX, play.balloonY, play.score, play.balloonCount,
                               play.slot, play.soundsReady);
    if (hit == 2) {
        show_message(MSG_EFFECTS);
        return false;
    }
    // Kept apart from `slot`, so a hit and an escape in one frame each respawn their own balloon.
    int escapedSlot = 0;
    if (BallonLimite(play.balloonY, escapedSlot, play.balloonCount)) {
        Create_Ballon(play.balloonX, play.balloonY, escapedSlot);
        --play.lives;
    }
    if (hit == 1) Create_Ballon(play.balloonX, play.balloonY, play.slot);
    Speed(play.balloonY, play.balloonCount);

    draw_hud(a.sky, play);
    masked_blit(a.mouseLayer, a.sky, 0, 0, 0, 0, layout::SCREEN_WIDTH, layout::SCREEN_HEIGHT);
    copy_to_screen(a.sky);
    rest(50);

    // The new balloon waits below the window and is first drawn next frame.
    const int count = Upgrade(play.score);
    if (count > play.balloonCount) {
        play.slot = count - 1;
        play.balloonCount = count;
        Create_Ballon(play.balloonX, play.balloonY, play.slot);
    }
    play.lost = LOSE(play.lives);
    if (key[KEY_ESC]) {
        play.paused = true;
        offer_continue(a);
    }
    return true;
}
