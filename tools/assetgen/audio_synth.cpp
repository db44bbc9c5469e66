/*
 * Building blocks for synthesized sound, computed sample by sample. Oscillators, noise and filter
 * keep their state in objects the caller passes in, so each voice needs its own, advanced once per
 * sample.
 */
#include "audio_synth.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr double END_FADE = 0.008;
}  // namespace

Wave make_wave(double seconds) { return Wave(static_cast<std::size_t>(seconds * SAMPLE_RATE), 0.0f); }

double time_of(std::size_t sample) { return static_cast<double>(sample) / SAMPLE_RATE; }

// Rises along a half cosine, then falls to 1/e every `decay` seconds; the last 8 ms fade linearly
// to zero, so the sound ends without a click.
float envelope(double t, double attack, double decay, double length) {
    if (t < 0.0 || t >= length) return 0.0f;
    const double rise = t < attack ? 0.5 - 0.5 * std::cos(PI * t / attack) : 1.0;
    const double fall = t < attack ? 1.0 : std::exp(-(t - attack) / decay);
    const double tail = std::min(1.0, (length - t) / END_FADE);
    return static_cast<float>(rise * fall * tail);
}

float sine(Oscillator& osc, double frequency) {
    const double value = std::sin(2.0 * PI * osc.phase);
    osc.phase += frequency / SAMPLE_RATE;
    // Phase counts turns and is wrapped into 0 to 1, which keeps it precise in long sounds.
    osc.phase -= std::floor(osc.phase);
    return static_cast<float>(value);
}

float soft_square(Oscillator& osc, double frequency) {
    const double p = 2.0 * PI * osc.phase;
    const double value = std::sin(p) + std::sin(3.0 * p) / 3.0 + std::sin(5.0 * p) / 5.0;
    osc.phase += frequency / SAMPLE_RATE;
    osc.phase -= std::floor(osc.phase);
    return static_cast<float>(value * 0.8);
}

// The state must start nonzero: xorshift never leaves zero.
float white(Noise& noise) {
    // xorshift32
    noise.state ^= noise.state << 13;
    noise.state ^= noise.state >> 17;
    noise.state ^= noise.state << 5;
    return static_cast<float>(noise.state / 2147483647.5 - 1.0);
}

float low_pass(LowPass& filter, float input, double cutoff) {
    const double k = 1.0 - std::exp(-2.0 * PI * cutoff / SAMPLE_RATE);
    filter.value += static_cast<float>(k * (input - filter.value));
    return filter.value;
}

// Moves by equal ratios, so both frequencies must be positive: 400 to 100 passes 200 halfway.
double glide(double t, double from, double to, double seconds) {
    if (t >= seconds) return to;
    return from * std::pow(to / from, t / seconds);
}

void normalize(Wave& wave, float peak) {
    float largest = 0.0f;
    for (float s : wave) largest = std::max(largest, std::fabs(s));
    // A silent or empty wave stays as it is, avoiding a division by zero.
    if (largest <= 0.0f) return;
    for (float& s : wave) s *= peak / largest;
}
