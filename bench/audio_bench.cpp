// Mixing cost of one 10 ms block (480 frames at 48 kHz) with 16 voices: the mixer alone, the
// whole audio system (gain updates and roll-off included), and a plain baseline that only adds
// 16 buffers, to read the others against.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Simulation.h"

namespace {

constexpr int kBlock = 480;
constexpr int kVoices = 16;

// Clips of mixed rates and layouts, as the game's effects and music are.
engine::AudioClipRef MakeClip(int i) {
    const int rate = i % 3 == 0 ? 48000 : (i % 3 == 1 ? 44100 : 22050);
    const int channels = i % 2 ? 2 : 1;
    std::vector<float> s(static_cast<std::size_t>(rate) * channels);  // one second
    for (std::size_t k = 0; k < s.size(); ++k) s[k] = 0.05f * std::sin(0.01f * static_cast<float>(k + i));
    return engine::AudioClip::FromFloat("bench", std::move(s), channels, rate);
}

void BM_PlainSumOf16Buffers(benchmark::State& state) {
    std::vector<std::vector<float>> inputs(kVoices, std::vector<float>(kBlock * 2, 0.01f));
    std::vector<float> out(kBlock * 2);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (auto& in : inputs)
            for (int i = 0; i < kBlock * 2; ++i) out[i] += in[i] * 0.5f;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("per 10 ms block");
}
BENCHMARK(BM_PlainSumOf16Buffers);

void BM_MixerBlock16Voices(benchmark::State& state) {
    engine::Mixer mixer(48000, 128, 4096);
    std::vector<engine::AudioClipRef> clips;
    for (int i = 0; i < kVoices; ++i) {
        clips.push_back(MakeClip(i));
        engine::MixCommand play;
        play.kind = engine::MixCommand::Kind::Play;
        play.voice = static_cast<std::uint16_t>(i);
        play.serial = static_cast<std::uint32_t>(i + 1);
        play.clip = clips.back().get();
        play.gain = 0.5f;
        play.flag = true;  // looping, so all 16 sound for the whole run
        mixer.Push(play);
    }
    std::vector<float> out(kBlock * 2);
    for (auto _ : state) {
        mixer.Render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("per 10 ms block");
}
BENCHMARK(BM_MixerBlock16Voices);

// The game's shape: music on the listener's object plus one-shots, some sources far away.
void BM_AudioSystemBlock16Voices(benchmark::State& state) {
    engine::Simulation sim;
    auto& audio = sim.GetEngine().SystemOf<engine::AudioSystem>();
    auto& ears = sim.GetScene().CreateObject("Ears");
    ears.AddComponent<engine::AudioListener>();
    std::vector<engine::AudioSource*> sources;
    for (int i = 0; i < kVoices; ++i) {
        auto& o = sim.GetScene().CreateObject("Source");
        o.GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        auto& s = o.AddComponent<engine::AudioSource>();
        s.playOnAwake = false;
        s.rolloffMode = engine::AudioRolloffMode::Linear;
        s.maxDistance = 50;
        s.clip = MakeClip(i);
        s.loop = true;
        s.Play();
        sources.push_back(&s);
    }
    int frame = 0;
    for (auto _ : state) {
        // The listener moves each block, as the camera follows the ball: every gain changes.
        ears.GetTransform().SetPosition({0.01f * static_cast<float>(++frame % 100), 0, 0});
        auto out = audio.MixFrames(kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("per 10 ms block");
}
BENCHMARK(BM_AudioSystemBlock16Voices);

}  // namespace

BENCHMARK_MAIN();
