#include "stand_ins.h"

#include <allegro.h>

#include <cstdarg>
#include <cstdio>
#include <deque>

std::vector<std::string> messageTexts;
std::function<void()> onMessage;
std::function<void()> onEmptyBuffer;

namespace {

std::deque<int> keyBuffer;

}  // namespace

void buffer_key(int code) { keyBuffer.push_back(code); }

void reset_stand_ins() {
    messageTexts.clear();
    onMessage = nullptr;
    onEmptyBuffer = nullptr;
    keyBuffer.clear();
}

void allegro_message(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    messageTexts.emplace_back(text);
    if (onMessage) onMessage();
}

int keypressed() {
    if (keyBuffer.empty() && onEmptyBuffer) onEmptyBuffer();
    return !keyBuffer.empty();
}

int readkey() {
    if (keyBuffer.empty()) return 0;
    const int code = keyBuffer.front();
    keyBuffer.pop_front();
    return code;
}

void clear_keybuf() { keyBuffer.clear(); }
