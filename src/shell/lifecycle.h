// Bringing the library up and down.
#pragma once

// Starts the library, the timer, mouse, keyboard and sound, and opens the
// 800 x 600 window in 32-bit colour. False when there is no display to start
// on or the window cannot be opened: nothing can be drawn then.
[[nodiscard]] bool init();

// Empties the key buffer and shuts the library down.
void deinit();
