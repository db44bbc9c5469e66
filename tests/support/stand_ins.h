// Stand-ins for the library's message box and key buffer, linked into the
// executables that run the game's own code headless: the real message box
// would wait for xmessage, and no keyboard driver fills the real buffer. They
// replace Allegro's functions for every caller in the executable.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The text of every allegro_message call, formatted, oldest first.
extern std::vector<std::string> messageTexts;
// Called after each message is recorded.
extern std::function<void()> onMessage;

// Adds a key press to the buffer: its scancode and the character it types
// (its Unicode value, as ureadkey() returns it; 0 for none).
void buffer_key(int scancode, int character);
// Called by keypressed() whenever it finds the buffer empty, before it
// answers: the test's moment to buffer the next key.
extern std::function<void()> onEmptyBuffer;

// Empties the messages and the buffer, and drops both calls.
void reset_stand_ins();
