// A throw-away working folder holding small pictures, sounds and a high-score
// file of the tests' own, so that each test may remove or damage any of them.
#pragma once

#include <allegro.h>

#include <string>

// Colours of the scratch pictures, as makecol values.
int digit_colour(int d);  // points_number_d.bmp, solid, kDigitWidth x kDigitHeight
constexpr int kDigitWidth = 12, kDigitHeight = 16;
extern const int kPointsBackground[3];   // menu_points.bmp, solid 800 x 600
extern const int kCaption1[3];           // points_1.bmp, solid 40 x 20
extern const int kCaption2[3];           // points_2.bmp, solid 40 x 20
extern const int kRecordsBackground[3];  // recordes.bmp, solid 800 x 600
extern const int kNameBackground[3];     // WriteName.bmp, solid 800 x 600

// Ten fruit names from 900 down to 50, with two entries of 450; LF line ends.
extern const char kFruitTable[];

class Scratch {
public:
    Scratch();  // makes the folder, fills it and makes it the working directory
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    void write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;  // "" when missing
    void remove(const std::string& relative) const;
    // The names in docs/, to see that no temporary file is left.
    std::string docs() const;

private:
    std::string root_;
    std::string previous_;
};

// Makes the colour (r, g, b) from a table entry.
int colour(const int rgb[3]);
