// The asset generator: every picture, sound, tune and the fresh high-score
// file, drawn and composed from code. Same bytes on every run.
#pragma once

#include <string>

// Each writes its files under `gameDir`, at the platform form of their stored paths.
void write_pictures(const std::string& gameDir);
void write_effects(const std::string& gameDir);
void write_tunes(const std::string& gameDir);
void write_high_scores(const std::string& gameDir);
// The desktop icon, a PNG for each size under iconDir/hicolor/NxN/apps/, and
// the Windows icon file iconDir/tiro-ao-balao.ico.
void write_icons(const std::string& iconDir);
