/*
 * Builds the whole file in memory, header first and then the samples, and hands it over in one
 * write.
 */
#include "wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "game_file.h"

namespace {

void put_le(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void put_text(Bytes& out, const char* text) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(text[i]));
}

}  // namespace

void write_wav(const std::string& gameDir, const char* stored, const Wave& wave) {
    const uint32_t dataBytes = static_cast<uint32_t>(wave.size() * 2);
    Bytes out;
    put_text(out, "RIFF");
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data chunk's header make 36.
    put_le(out, 36 + dataBytes, 4);
    put_text(out, "WAVE");
    put_text(out, "fmt ");
    put_le(out, 16, 4);
    put_le(out, 1, 2);  // PCM
    put_le(out, 1, 2);  // mono
    put_le(out, SAMPLE_RATE, 4);
    put_le(out, SAMPLE_RATE * 2, 4);
    put_le(out, 2, 2);
    put_le(out, 16, 2);
    put_text(out, "data");
    put_le(out, dataBytes, 4);
    for (float sample : wave) {
        // Clipping first keeps the value within 16 bits; full scale is 32767 either way, so -1
        // becomes -32767.
        const long value = std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
        put_le(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(value))), 2);
    }
    write_game_file(gameDir, stored, out);
}
