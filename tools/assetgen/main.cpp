// assetgen GAME_DIR ICON_DIR: writes every file the game reads into GAME_DIR,
// and into ICON_DIR the pictures that stand for it outside: the desktop
// icons and the Windows setup program's pictures.
#include <cstdio>
#include <string>

#include "game_file.h"
#include "generator.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s GAME_DIR ICON_DIR\n", argv[0]);
        return 2;
    }
    const std::string gameDir = argv[1];
    for (const char* folder : {"images", "sounds", "docs"}) make_folder(gameDir + "/" + folder);
    write_pictures(gameDir);
    write_effects(gameDir);
    write_tunes(gameDir);
    write_high_scores(gameDir);
    write_icons(argv[2]);
    write_setup_pictures(argv[2]);
    return 0;
}
