// Writes a sound as the game reads its effects: a mono 16-bit PCM WAV file.
#pragma once

#include <string>

#include "audio_synth.h"

// Samples beyond [-1, 1] are clipped.
void write_wav(const std::string& gameDir, const char* stored, const Wave& wave);
