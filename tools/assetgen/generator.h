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

// The Windows setup program's pages show two pictures, written into iconDir
// as true-colour BMPs.
namespace setup {
inline constexpr const char* WELCOME_FILE = "setup-welcome.bmp";  // beside the welcome and finish pages
inline constexpr int WELCOME_WIDTH = 164, WELCOME_HEIGHT = 314;
inline constexpr const char* HEADER_FILE = "setup-header.bmp";  // in the header of the others
inline constexpr int HEADER_WIDTH = 150, HEADER_HEIGHT = 57;
}  // namespace setup
void write_setup_pictures(const std::string& iconDir);
