/*
 * Runs the menu, play and score picture writers in turn.
 */
#include "pictures.h"

#include "generator.h"

void write_pictures(const std::string& gameDir) {
    write_menu_pictures(gameDir);
    write_play_pictures(gameDir);
    write_score_pictures(gameDir);
}
