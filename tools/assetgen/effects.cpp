// The five sound effects: short, bright and soft-edged, in one toy-arcade voice.
#include <cmath>

#include "audio_synth.h"
#include "generator.h"
#include "shell/catalogue.h"
#include "wav_writer.h"

namespace {

// Menu move: a tiny rising "tik", bright but gentle enough to hear on every key.
Wave menu_click() {
    const double length = 0.07;
    Wave wave = make_wave(length);
    Oscillator tone, overtone;
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double t = time_of(i);
        const double pitch = glide(t, 1300.0, 1900.0, 0.03);
        wave[i] =
            envelope(t, 0.002, 0.016, length) * (sine(tone, pitch) + 0.3f * sine(overtone, 2.0 * pitch));
    }
    normalize(wave, 0.7f);
    return wave;
}

// Shot: a soft cork "pff". It is started for every balloon in the air on every
// frame the button is held, so it ends within one frame (the copies of one frame
// are gone before the next frame's start: six at most), rises roundly and stays
// low in level: the copies must blend into a purr, not clip or click.
Wave shot() {
    const double length = 0.05;
    Wave wave = make_wave(length);
    Noise noise{0x5eed0001u};
    LowPass air, softer;
    Oscillator thump;
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double t = time_of(i);
        const double cutoff = glide(t, 2200.0, 600.0, length);
        // Two filter stages: a dull "pff", no hiss to pile up when copies overlap.
        const float puff = low_pass(softer, low_pass(air, white(noise), cutoff), cutoff);
        const float body = sine(thump, glide(t, 210.0, 90.0, 0.035));
        wave[i] = envelope(t, 0.006, 0.014, length) * (2.4f * puff + 0.5f * body);
    }
    normalize(wave, 0.55f);
    return wave;
}

// A bell partial pair struck at `start`: the inharmonic upper partial makes it glassy.
float bell(Oscillator& low, Oscillator& high, double t, double start, double frequency) {
    const float level = envelope(t - start, 0.002, 0.09, 0.3);
    if (level == 0.0f) return 0.0f;
    return level * (sine(low, frequency) + 0.25f * sine(high, 2.76 * frequency));
}

// Balloon hit: a snappy pop, a falling "bloop" and two sparkles climbing a fourth.
Wave balloon_pop() {
    const double length = 0.45;
    Wave wave = make_wave(length);
    Noise noise{0x5eed0002u};
    LowPass dull;
    Oscillator bloop, sparkle1Low, sparkle1High, sparkle2Low, sparkle2High;
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double t = time_of(i);
        const float hiss = white(noise);
        const float crack = hiss - low_pass(dull, hiss, 1500.0);  // only the bright part of the noise
        float sum = envelope(t, 0.0008, 0.012, 0.08) * 0.9f * crack;
        sum += envelope(t, 0.002, 0.045, 0.16) * 0.8f * sine(bloop, glide(t, 950.0, 280.0, 0.08));
        sum += 0.45f * bell(sparkle1Low, sparkle1High, t, 0.05, 1567.98);  // G6
        sum += 0.45f * bell(sparkle2Low, sparkle2High, t, 0.13, 2093.00);  // C7
        wave[i] = sum;
    }
    normalize(wave, 0.9f);
    return wave;
}

// Game over: a round cartoon "ka-boom", a rumble closing down over most of a second.
Wave explosion() {
    const double length = 0.9;
    Wave wave = make_wave(length);
    Noise noise{0x5eed0003u};
    LowPass rumble, rumbleSmooth;
    Oscillator boom;
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double t = time_of(i);
        const double cutoff = glide(t, 3200.0, 160.0, 0.6);
        const float roar = low_pass(rumbleSmooth, low_pass(rumble, white(noise), cutoff), cutoff);
        const float drop = sine(boom, glide(t, 120.0, 38.0, 0.35));
        const float sum =
            envelope(t, 0.004, 0.22, length) * 2.2f * roar + envelope(t, 0.003, 0.18, length) * 0.9f * drop;
        wave[i] = std::tanh(1.8f * sum);  // soft saturation for punch without hard clipping
    }
    normalize(wave, 0.9f);
    return wave;
}

// Refusal: a falling two-note "bu-bup" on a hollow square voice.
Wave refusal() {
    const double length = 0.2;
    Wave wave = make_wave(length);
    Oscillator voice;
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double t = time_of(i);
        const bool second = t >= 0.085;
        const double pitch = second ? 311.13 : 415.30;  // E flat 4 after A flat 4
        const float level =
            second ? envelope(t - 0.085, 0.003, 0.06, length - 0.085) : envelope(t, 0.003, 0.05, 0.085);
        wave[i] = level * soft_square(voice, pitch);
    }
    normalize(wave, 0.7f);
    return wave;
}

}  // namespace

void write_effects(const std::string& gameDir) {
    write_wav(gameDir, path::MOVE_SOUND, menu_click());
    write_wav(gameDir, path::SHOT_SOUND, shot());
    write_wav(gameDir, path::HIT_SOUND, balloon_pop());
    write_wav(gameDir, path::EXPLOSION_SOUND, explosion());
    write_wav(gameDir, path::REFUSAL_SOUND, refusal());
}
