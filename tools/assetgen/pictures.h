// The pictures of each screen; write_pictures (generator.h) calls them all.
#pragma once

#include <string>

void write_menu_pictures(const std::string& gameDir);
void write_play_pictures(const std::string& gameDir);
void write_score_pictures(const std::string& gameDir);
