// A headless engine with an audio listener at the origin and helpers to make test clips and
// read the null device's output.
#pragma once

#include <cmath>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Simulation.h"
#include "support/EngineFixture.h"

namespace audio_test {

constexpr int kRate = 48000;
constexpr int kBlock = 480;  // one 10 ms frame of the fast test config

// A clip holding `value` in every sample.
inline engine::AudioClipRef Dc(float value, int frames, int rate = kRate) {
    return engine::AudioClip::FromFloat("dc", std::vector<float>(static_cast<std::size_t>(frames), value), 1, rate);
}

// A mono clip whose samples climb from 0 to just under 0.5: every position is recognisable.
inline engine::AudioClipRef Ramp(int frames, int rate = kRate) {
    std::vector<float> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) s[i] = 0.5f * static_cast<float>(i) / static_cast<float>(frames);
    return engine::AudioClip::FromFloat("ramp", std::move(s), 1, rate);
}

// The left channel of interleaved stereo.
inline std::vector<float> Left(const std::vector<float>& stereo) {
    std::vector<float> out;
    for (std::size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
}

// The largest distance of any sample from `value`, both channels.
inline float Deviation(const std::vector<float>& stereo, float value) {
    float worst = 0;
    for (float s : stereo) worst = std::max(worst, std::fabs(s - value));
    return worst;
}

struct AudioScene {
    engine::Simulation sim{testing_support::FastConfig()};
    engine::AudioSystem& audio = sim.GetEngine().SystemOf<engine::AudioSystem>();
    engine::GameObject& ears = sim.GetScene().CreateObject("Ears");
    engine::AudioListener& listener = ears.AddComponent<engine::AudioListener>();

    // A source on the listener's own object, as the game's sound pool uses them.
    engine::AudioSource& Source(engine::AudioClipRef clip = nullptr, bool loop = false) {
        auto& s = ears.AddComponent<engine::AudioSource>();
        s.playOnAwake = false;
        s.clip = std::move(clip);
        s.loop = loop;
        return s;
    }
    std::vector<float> Mix(int frames = kBlock) { return audio.MixFrames(frames); }
};

}  // namespace audio_test
