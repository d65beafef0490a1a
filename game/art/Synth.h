// Small building blocks for the synthesised sounds: oscillators, a state-variable filter,
// envelopes and the finishing steps (fades, peak normalisation). Used by Sounds.cpp and Music.cpp.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/Mathf.h"
#include "game/art/Sounds.h"

namespace flonkit::art::synth {

using engine::kPi;
inline constexpr float kRate = static_cast<float>(kSoundRate);

inline std::size_t Samples(float seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }
inline float Seconds(std::size_t i) { return static_cast<float>(i) / kRate; }

// A sine from a table with linear interpolation; phase in turns.
float SineTurns(float phase);

// A sine oscillator with a running phase, so its pitch can glide without clicks.
struct Oscillator {
    float phase = 0;  // turns
    float Sine(float hz) {
        float v = SineTurns(phase);
        Advance(hz);
        return v;
    }
    float Triangle(float hz) {
        float p = phase - std::floor(phase);
        Advance(hz);
        return 4 * std::fabs(p - 0.5f) - 1;
    }
    float Saw(float hz) {
        float p = phase - std::floor(phase);
        Advance(hz);
        return 2 * p - 1;
    }
    void Advance(float hz) {
        phase += hz / kRate;
        if (phase >= 1) phase -= std::floor(phase);
    }
};

// Topology-preserving state-variable filter: stable at any cutoff, so it can sweep.
struct Filter {
    float ic1 = 0, ic2 = 0;
    struct Out {
        float low, band, high;
    };
    Out Process(float x, float cutoffHz, float q) {
        float g = std::tan(kPi * std::clamp(cutoffHz, 10.0f, kRate * 0.45f) / kRate);
        float k = 1 / q;
        float a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        float v3 = x - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return {v2, v1, x - k * v1 - v2};
    }
};

// Linear attack then exponential decay with time constant `decay` (seconds).
inline float AttackDecay(float t, float attack, float decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}
inline float NoteHz(float midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12); }

// Short linear fades at both ends, so a clip starts and stops without a click.
inline void Fade(std::vector<float>& s, float inSeconds, float outSeconds) {
    std::size_t in = std::min(s.size(), Samples(inSeconds)), out = std::min(s.size(), Samples(outSeconds));
    for (std::size_t i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (std::size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}
// Scales so that the largest magnitude is `peak`.
inline void Normalize(std::vector<float>& s, float peak = kSoundPeak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : s) v *= peak / m;
}

}  // namespace flonkit::art::synth
