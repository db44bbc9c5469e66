/*
 * Records messages and plays back scripted keys from process-wide state, so reset_stand_ins() has
 * to run between tests.
 */
#include "stand_ins.h"

#include <allegro.h>

#include <cstdarg>
#include <cstdio>
#include <deque>

std::vector<std::string> messageTexts;
std::function<void()> onMessage;
std::function<void()> onEmptyBuffer;

namespace {

struct BufferedKey {
    int scancode;
    int character;
};
std::deque<BufferedKey> keyBuffer;

}  // namespace

void buffer_key(int scancode, int character) { keyBuffer.push_back({scancode, character}); }

void reset_stand_ins() {
    messageTexts.clear();
    onMessage = nullptr;
    onEmptyBuffer = nullptr;
    keyBuffer.clear();
}

void allegro_message(const char* format, ...) {
    // A longer message is cut to 1023 characters.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    messageTexts.emplace_back(text);
    if (onMessage) onMessage();
}

int keypressed() {
    // The hook runs before the answer is worked out, so a key it buffers makes this same call
    // return true.
    if (keyBuffer.empty() && onEmptyBuffer) onEmptyBuffer();
    return !keyBuffer.empty();
}

int ureadkey(int* scancode) {
    // An empty buffer yields zeros at once, where the library's own function would wait for a key.
    const BufferedKey pressed = keyBuffer.empty() ? BufferedKey{0, 0} : keyBuffer.front();
    if (!keyBuffer.empty()) keyBuffer.pop_front();
    if (scancode) *scancode = pressed.scancode;
    return pressed.character;
}

void clear_keybuf() { keyBuffer.clear(); }
