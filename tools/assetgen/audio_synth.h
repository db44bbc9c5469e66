// Small building blocks for the sound effects: every sound is a sum of a few
// oscillators and filtered noise under envelopes, computed sample by sample.
#pragma once

#include <cstdint>
#include <vector>

constexpr int SAMPLE_RATE = 22050;

// Mono samples in [-1, 1] at SAMPLE_RATE.
using Wave = std::vector<float>;

Wave make_wave(double seconds);
double time_of(std::size_t sample);

// Rises along a raised cosine over `attack` seconds, then decays exponentially
// with time constant `decay`, and fades to exactly zero at `length`: no click
// at either end. Zero before 0 and from `length` on.
float envelope(double t, double attack, double decay, double length);

// A phase that advances with a frequency that may change on every sample.
struct Oscillator {
    double phase = 0.0;  // in cycles
};
float sine(Oscillator& osc, double frequency);
// A square softened to its first three odd harmonics: hollow and retro, without aliasing hiss.
float soft_square(Oscillator& osc, double frequency);

// White noise from a fixed seed, so every build writes the same bytes.
struct Noise {
    uint32_t state;
};
float white(Noise& noise);

// One-pole low-pass filter with a cutoff that may change on every sample.
struct LowPass {
    float value = 0.0f;
};
float low_pass(LowPass& filter, float input, double cutoff);

// Exponential glide from `from` to `to` over `seconds`, then stays at `to`.
double glide(double t, double from, double to, double seconds);

// Scales the wave so that its largest magnitude is `peak`.
void normalize(Wave& wave, float peak);
