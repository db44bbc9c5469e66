// Allegro for tests that need no display: memory bitmaps, the picture and
// sound loaders and the built-in font all work without a system driver.
#pragma once

// Starts the library once per process, with no system driver, in 32-bit colour.
void start_headless_allegro();
