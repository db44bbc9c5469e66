/*
 * Loads a picture once and compares samples of it with captured windows. Allegro is started first,
 * because load_bitmap() converts to the colour depth set there, which the 32-bit channel getters
 * rely on.
 */
#include "shown_picture.h"

#include "headless.h"

ShownPicture::ShownPicture(const e2e::GameDir& dir, const std::string& relative) {
    start_headless_allegro();
    bitmap_ = load_bitmap(dir.path(relative).c_str(), nullptr);
}

ShownPicture::~ShownPicture() {
    if (bitmap_) destroy_bitmap(bitmap_);
}

bool ShownPicture::at(const e2e::Image& image, int x, int y, int skipTop, int skipBottom) const {
    if (!bitmap_ || image.empty()) return false;
    for (int py = 0; py < bitmap_->h; py += 3) {
        // The defaults, 0 and -1, form an empty range, so no row is skipped.
        if (y + py >= skipTop && y + py <= skipBottom) continue;
        for (int px = 0; px < bitmap_->w; px += 3) {
            const int pixel = getpixel(bitmap_, px, py);
            if (pixel == bitmap_mask_color(bitmap_)) continue;
            const e2e::Rgb shown = image.at(x + px, y + py);
            if (shown.r != getr32(pixel) || shown.g != getg32(pixel) || shown.b != getb32(pixel))
                return false;
        }
    }
    return true;
}
