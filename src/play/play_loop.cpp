// PLACEHOLDER: replaced by the play loop.
#include "play/play_loop.h"
bool play_loop(PlayState&, MenuState&, MainAssets&) { return true; }
