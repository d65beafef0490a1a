// Playback as the game uses it: an own clip (the music) and one-shots overlapping on sources,
// heard through the null device's output.
#include <gtest/gtest.h>

#include "AudioScene.h"
#include "engine/log/Log.h"

using namespace audio_test;
using engine::AudioRolloffMode;
using engine::AudioSource;

TEST(AudioOneShots, OverlapOnALoopingSourceAndSumInTheOutput) {
    AudioScene s;
    AudioSource& music = s.Source(Dc(0.1f, 4 * kBlock), /*loop=*/true);
    music.Play();
    music.PlayOneShot(Dc(0.2f, 2 * kBlock));
    music.PlayOneShot(Dc(0.1f, 2 * kBlock), 0.5f);
    AudioSource& effects = s.Source();
    effects.PlayOneShot(Dc(0.1f, kBlock));
    // One-shots alone never make a source count as playing.
    EXPECT_FALSE(effects.IsPlaying());
    EXPECT_EQ(effects.OneShotCount(), 1);

    EXPECT_LT(Deviation(s.Mix(), 0.1f + 0.2f + 0.05f + 0.1f), 1e-6f);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(music.OneShotCount(), 2);
    EXPECT_EQ(effects.OneShotCount(), 0);  // its shot was exactly one block long

    EXPECT_LT(Deviation(s.Mix(), 0.35f), 1e-6f);
    EXPECT_LT(Deviation(s.Mix(), 0.1f), 1e-6f);  // only the music is left, and it loops on
    EXPECT_LT(Deviation(s.Mix(6 * kBlock), 0.1f), 1e-6f);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(music.OneShotCount(), 0);
    EXPECT_EQ(s.audio.ActiveVoiceCount(), 1);
}

TEST(AudioOneShots, AnOwnClipWithoutLoopEndsAndStopsCountingAsPlaying) {
    AudioScene s;
    AudioSource& src = s.Source(Dc(0.3f, kBlock + 100));
    src.Play();
    EXPECT_TRUE(src.IsPlaying());  // at once, before any mixing
    s.Mix();
    EXPECT_TRUE(src.IsPlaying());
    auto tail = s.Mix();
    EXPECT_FALSE(src.IsPlaying());
    EXPECT_FLOAT_EQ(tail[2 * 99], 0.3f);
    EXPECT_FLOAT_EQ(tail[2 * 100], 0.0f);
}

TEST(AudioStop, EndsTheOwnClipButOneShotsPlayOn) {
    AudioScene s;
    AudioSource& src = s.Source(Dc(0.1f, 4 * kBlock), true);
    src.Play();
    src.PlayOneShot(Dc(0.2f, 4 * kBlock));
    s.Mix();
    src.Stop();
    EXPECT_FALSE(src.IsPlaying());
    EXPECT_EQ(src.Time(), 0);
    EXPECT_LT(Deviation(s.Mix(), 0.2f), 1e-6f);
    EXPECT_EQ(src.OneShotCount(), 1);

    src.StopOneShots();
    EXPECT_LT(Deviation(s.Mix(), 0.0f), 1e-9f);
    EXPECT_EQ(s.audio.ActiveVoiceCount(), 0);

    src.Play();  // a stopped source starts again from the top
    EXPECT_TRUE(src.IsPlaying());
    EXPECT_LT(Deviation(s.Mix(), 0.1f), 1e-6f);
}

TEST(AudioPause, GlobalPauseSilencesEverythingAndResumesWhereItStopped) {
    AudioScene s;
    auto ramp = Ramp(3 * kBlock);
    AudioSource& music = s.Source(ramp);
    music.Play();
    music.PlayOneShot(Dc(0.25f, 2 * kBlock));
    auto first = Left(s.Mix());
    EXPECT_FLOAT_EQ(first[10], ramp->Sample(10) + 0.25f);

    s.audio.SetPaused(true);
    EXPECT_TRUE(s.audio.Paused());
    EXPECT_EQ(Deviation(s.Mix(20 * kBlock), 0.0f), 0.0f);
    EXPECT_TRUE(music.IsPlaying());

    s.audio.SetPaused(false);
    auto resumed = Left(s.Mix());
    EXPECT_FLOAT_EQ(resumed[0], ramp->Sample(kBlock) + 0.25f);  // the very next sample, nothing skipped
    auto last = Left(s.Mix());
    EXPECT_FLOAT_EQ(last[0], ramp->Sample(2 * kBlock));  // the one-shot ended on time too
    s.Mix();
    EXPECT_FALSE(music.IsPlaying());
}

TEST(AudioPause, PausingASourceHoldsItsClipAndItsOneShots) {
    AudioScene s;
    auto ramp = Ramp(4 * kBlock);
    AudioSource& src = s.Source(ramp);
    src.Play();
    src.PlayOneShot(Dc(0.2f, 4 * kBlock));
    s.Mix();
    src.Pause();
    src.PlayOneShot(Dc(0.2f, 4 * kBlock));  // waits for the source too
    EXPECT_FALSE(src.IsPlaying());
    EXPECT_EQ(Deviation(s.Mix(3 * kBlock), 0.0f), 0.0f);
    src.UnPause();
    EXPECT_TRUE(src.IsPlaying());
    EXPECT_FLOAT_EQ(Left(s.Mix())[0], ramp->Sample(kBlock) + 0.4f);
}

TEST(AudioTime, TimeScaleDoesNotSlowSoundButTheBackgroundSilencesIt) {
    AudioScene s;
    AudioSource& src = s.Source(Dc(0.2f, 10 * kRate), true);
    src.Play();
    s.sim.GetEngine().GetTime().SetTimeScale(0);
    s.audio.StartCapture();
    s.sim.Step(10);  // 10 frames of 10 ms
    EXPECT_EQ(s.audio.Capture().size(), std::size_t{10 * kBlock * 2});
    EXPECT_LT(Deviation(s.audio.Capture(), 0.2f), 1e-6f);
    EXPECT_NEAR(src.Time(), 0.1, 1e-9);

    s.sim.SendToBackground();
    s.audio.StartCapture();
    s.sim.Step(5);
    EXPECT_EQ(Deviation(s.audio.Capture(), 0.0f), 0.0f);
    EXPECT_NEAR(src.Time(), 0.1, 1e-9);
    s.sim.BringToForeground();
    s.sim.Step(1);
    EXPECT_NEAR(src.Time(), 0.11, 1e-9);
}

TEST(AudioTime, SetTimeMovesTheOwnClip) {
    AudioScene s;
    auto ramp = Ramp(kRate);
    AudioSource& src = s.Source(ramp);
    src.SetTime(0.5);  // before Play: where it starts
    src.Play();
    EXPECT_FLOAT_EQ(Left(s.Mix())[0], ramp->Sample(kRate / 2));
    EXPECT_NEAR(src.Time(), 0.5 + 0.01, 1e-9);
    EXPECT_EQ(src.TimeSamples(), kRate / 2 + kBlock);
    src.SetTime(0.25);  // while playing: a seek
    EXPECT_NEAR(src.Time(), 0.25, 1e-9);
    EXPECT_FLOAT_EQ(Left(s.Mix())[0], ramp->Sample(kRate / 4));
}

TEST(AudioListenerVolume, MusicIgnoringItKeepsItsOwnVolume) {
    struct Case {
        bool ignore;
        float heard;
    };
    for (auto [ignore, heard] : {Case{true, 0.4f}, Case{false, 0.2f}}) {
        SCOPED_TRACE(ignore);
        AudioScene s;
        s.audio.SetListenerVolume(0.5f);
        AudioSource& src = s.Source(Dc(1.0f, 10 * kBlock), true);
        src.volume = 0.4f;
        src.ignoreListenerVolume = ignore;
        src.Play();
        EXPECT_LT(Deviation(s.Mix(), heard), 1e-6f);
    }
}

TEST(AudioListenerVolume, ChangesReachVoicesAlreadyPlaying) {
    AudioScene s;
    AudioSource& src = s.Source(Dc(0.5f, 10 * kBlock), true);
    src.Play();
    s.Mix();
    s.audio.SetListenerVolume(0.2f);
    src.volume = 0.5f;
    auto ramping = Left(s.Mix());  // the change glides over one block, without a click
    EXPECT_LT(ramping.back(), 0.5f);
    EXPECT_GT(ramping.front(), 0.05f);
    EXPECT_LT(Deviation(s.Mix(), 0.05f), 1e-6f);
}

TEST(AudioLoop, LoopsWithoutASeam) {
    // At the device rate every output sample is the clip's, wrapping exactly.
    {
        AudioScene s;
        auto ramp = Ramp(700);
        AudioSource& src = s.Source(ramp, true);
        src.Play();
        auto out = Left(s.Mix(5 * kBlock));
        for (std::size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], ramp->Sample(i % 700)) << i;
    }
    // Resampled: a sine of whole periods follows the continuous wave through ten seams; a
    // seam that dropped or repeated part of a frame would shift its phase loop after loop.
    // Float and 16-bit clips alike (16 bits add at most 2^-16 to the error).
    for (bool int16 : {false, true}) {
        SCOPED_TRACE(int16 ? "16-bit" : "float");
        AudioScene s;
        // 11 periods in 2000 frames: the loop lasts 4353.74 output frames, so each seam falls
        // between two of them.
        constexpr int rate = 22050, frames = 2000;
        constexpr double twoPi = 6.283185307179586, hz = 11.0 * rate / frames;
        std::vector<float> sine(frames);
        for (int i = 0; i < frames; ++i) sine[i] = static_cast<float>(0.5 * std::sin(twoPi * hz * i / rate));
        auto clip = int16 ? engine::AudioClip::FromFloatAsInt16("sine", sine, 1, rate)
                          : engine::AudioClip::FromFloat("sine", sine, 1, rate);
        ASSERT_EQ(clip->IsInt16(), int16);
        AudioSource& src = s.Source(clip, true);
        src.Play();
        auto out = Left(s.Mix(kRate));  // ten loops
        float worst = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            worst = std::max(worst, std::fabs(out[i] - static_cast<float>(0.5 * std::sin(twoPi * hz * i / kRate))));
        EXPECT_LT(worst, 1e-3f);  // linear interpolation of this wave is good to about 1e-4
    }
}

TEST(AudioClipFormats, AnyRateAndLayoutPlaysForItsLength) {
    struct Case {
        int rate;
        int channels;
    };
    for (auto [rate, channels] : {Case{48000, 1}, {44100, 2}, {22050, 1}, {96000, 2}}) {
        SCOPED_TRACE(rate);
        AudioScene s;
        std::vector<std::int16_t> pcm;
        for (int i = 0; i < rate / 10; ++i) {  // 0.1 s
            pcm.push_back(16384);
            if (channels == 2) pcm.push_back(-8192);
        }
        auto clip = engine::AudioClip::FromInt16("pcm", pcm, channels, rate);
        ASSERT_TRUE(clip);
        EXPECT_DOUBLE_EQ(clip->Length(), 0.1);
        AudioSource& src = s.Source(clip);
        src.Play();
        auto out = s.Mix(kRate / 10 - 10);
        EXPECT_FLOAT_EQ(out[0], 0.5f);
        EXPECT_FLOAT_EQ(out[1], channels == 2 ? -0.25f : 0.5f);
        EXPECT_TRUE(src.IsPlaying());
        s.Mix(20);
        EXPECT_FALSE(src.IsPlaying());
    }
    EXPECT_EQ(engine::AudioClip::FromFloat("odd", {0.1f, 0.2f, 0.3f}, 2, 48000), nullptr);
    EXPECT_EQ(engine::AudioClip::FromFloat("surround", std::vector<float>(6), 6, 48000), nullptr);
    EXPECT_EQ(engine::AudioClip::FromFloat("norate", std::vector<float>(2), 1, 0), nullptr);
}

TEST(AudioClipFormats, FloatKeptAs16BitRoundsAndClampsToFullScale) {
    struct Case {
        float in;
        float out;  // what the clip then holds
    };
    constexpr float lsb = 1.0f / 32768;
    const std::vector<Case> cases = {{0.0f, 0.0f},        {0.25f, 0.25f},          {-0.5f, -0.5f},
                                     {0.4f * lsb, 0.0f},  {0.6f * lsb, lsb},       {-0.6f * lsb, -lsb},
                                     {1.0f, 1.0f - lsb},  {3.0f, 1.0f - lsb},      {-1.0f, -1.0f},
                                     {-3.0f, -1.0f},      {0.70711f, 23171 * lsb}};
    std::vector<float> in;
    for (const Case& c : cases) in.push_back(c.in);
    auto clip = engine::AudioClip::FromFloatAsInt16("pcm", in, 1, kRate);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->IsInt16());
    EXPECT_TRUE(clip->FloatSamples().empty());
    EXPECT_EQ(clip->Samples(), static_cast<std::int64_t>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(clip->Sample(i), cases[i].out) << "in " << cases[i].in;
    EXPECT_EQ(engine::AudioClip::FromFloatAsInt16("odd", in, 2, kRate), nullptr);  // eleven samples
    EXPECT_EQ(engine::AudioClip::FromInt16("norate", std::vector<std::int16_t>(2), 1, 0), nullptr);
}

// 16-bit clips keep each distinct block of kBlockFrames frames once (a loop whose bars repeat):
// every sample reads as it was made, and a looping, resampled play through the shared blocks,
// their seams and the short last block sounds exactly as the same samples kept whole in float.
TEST(AudioClipFormats, RepeatedBlocksAreKeptOnceAndPlayExactlyAsTheWholeClip) {
    constexpr std::size_t block = engine::AudioClip::kBlockFrames;
    for (int channels : {1, 2}) {
        SCOPED_TRACE(testing::Message() << channels << " channel(s)");
        const std::size_t width = block * static_cast<std::size_t>(channels);
        auto blockOf = [&](int seed) {
            std::vector<std::int16_t> b(width);
            for (std::size_t i = 0; i < width; ++i) b[i] = static_cast<std::int16_t>((seed * 7919 + i * 31) % 20000 - 10000);
            return b;
        };
        std::vector<std::int16_t> a = blockOf(1), b = blockOf(2), almostB = b;
        almostB[width / 2] += 1;  // one sample apart: kept on its own
        std::vector<std::int16_t> tail(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(width / 3));  // short
        std::vector<std::int16_t> pcm;
        for (const auto* part : {&a, &b, &a, &almostB, &b, &tail}) pcm.insert(pcm.end(), part->begin(), part->end());
        auto clip = engine::AudioClip::FromInt16("bars", pcm, channels, 44100);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Int16SamplesKept(), 3 * width + tail.size()) << "a, b, almost b and the tail";
        std::vector<float> whole(pcm.size());
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            whole[i] = static_cast<float>(pcm[i]) * engine::AudioClip::kInt16Scale;
            ASSERT_EQ(clip->Sample(i), whole[i]) << i;
        }
        auto asFloat = engine::AudioClip::FromFloat("bars", whole, channels, 44100);
        std::vector<float> heard[2];
        for (int kind = 0; kind < 2; ++kind) {
            AudioScene s;
            s.Source(kind == 0 ? clip : asFloat, true).Play();
            heard[kind] = s.Mix(3 * static_cast<int>(clip->Samples()));  // three loops, resampled
        }
        EXPECT_TRUE(heard[0] == heard[1]);
    }
}

TEST(AudioLifetime, DestroyingASourceStopsItsVoicesAndFreesTheirClips) {
    AudioScene s;
    engine::GameObject& thing = s.sim.GetScene().CreateObject("Thing");
    auto& src = thing.AddComponent<AudioSource>();
    src.playOnAwake = false;
    src.loop = true;
    std::weak_ptr<const engine::AudioClip> shot;
    {
        auto music = Dc(0.1f, kBlock);
        auto effect = Dc(0.2f, 100 * kBlock);
        shot = effect;
        src.clip = music;
        src.Play();
        src.PlayOneShot(effect);
    }
    EXPECT_LT(Deviation(s.Mix(), 0.3f), 1e-6f);
    s.sim.GetScene().Destroy(src);
    s.sim.Step(1);
    EXPECT_EQ(thing.GetComponent<AudioSource>(), nullptr);
    EXPECT_EQ(Deviation(s.Mix(), 0.0f), 0.0f);
    EXPECT_EQ(s.audio.ActiveVoiceCount(), 0);
    s.Mix();  // the game's side lets go once the mixer has
    EXPECT_TRUE(shot.expired());
}

TEST(AudioLifetime, SwitchingASourceOffStopsItAndPlayOnAwakeStartsItAgain) {
    AudioScene s;
    AudioSource& src = s.Source(Dc(0.1f, 10 * kBlock), true);
    src.playOnAwake = true;
    src.Play();
    src.SetEnabled(false);
    EXPECT_FALSE(src.IsPlaying());
    EXPECT_EQ(Deviation(s.Mix(), 0.0f), 0.0f);
    src.Play();  // a switched-off source stays silent
    EXPECT_EQ(Deviation(s.Mix(), 0.0f), 0.0f);
    src.SetEnabled(true);
    EXPECT_TRUE(src.IsPlaying());
    EXPECT_LT(Deviation(s.Mix(), 0.1f), 1e-6f);

    auto& quiet = s.Source(Dc(0.1f, kBlock));  // playOnAwake off
    EXPECT_FALSE(quiet.IsPlaying());
}

TEST(AudioRolloff, FarSourcesAreQuieterLinearlyToSilenceAtMaxDistance) {
    struct Case {
        AudioRolloffMode mode;
        float distance;
        float gain;
    };
    for (auto [mode, distance, gain] : {Case{AudioRolloffMode::Linear, 0, 1},
                                        {AudioRolloffMode::Linear, 1, 1},
                                        {AudioRolloffMode::Linear, 6, 0.5f},
                                        {AudioRolloffMode::Linear, 8.5f, 0.25f},
                                        {AudioRolloffMode::Linear, 11, 0},
                                        {AudioRolloffMode::Linear, 40, 0},
                                        {AudioRolloffMode::Logarithmic, 0, 1},
                                        {AudioRolloffMode::Logarithmic, 4, 0.25f},
                                        {AudioRolloffMode::Logarithmic, 40, 1.0f / 11}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(mode) << " at " << distance);
        AudioScene s;
        s.ears.GetTransform().SetPosition({3, 15, 30});
        engine::GameObject& far = s.sim.GetScene().CreateObject("Far");
        far.GetTransform().SetPosition(engine::Vector3{3, 15, 30} + engine::Vector3{0.6f, 0, 0.8f} * distance);
        auto& src = far.AddComponent<AudioSource>();
        src.playOnAwake = false;
        src.rolloffMode = mode;
        src.minDistance = 1;
        src.maxDistance = 11;
        src.PlayOneShot(Dc(0.5f, 2 * kBlock));
        EXPECT_NEAR(Left(s.Mix())[0], 0.5f * gain, 1e-5f);
    }
}

TEST(AudioRolloff, FollowsTheListenerAsItMoves) {
    AudioScene s;
    AudioSource& src = s.Source(Dc(0.5f, 100 * kBlock), true);  // defaults: on the listener, full volume
    src.rolloffMode = AudioRolloffMode::Linear;
    src.maxDistance = 11;
    src.Play();
    EXPECT_LT(Deviation(s.Mix(), 0.5f), 1e-6f);
    engine::GameObject& other = s.sim.GetScene().CreateObject("Camera");
    other.GetTransform().SetPosition({6, 0, 0});
    s.listener.SetEnabled(false);
    other.AddComponent<engine::AudioListener>();
    s.Mix();
    EXPECT_LT(Deviation(s.Mix(), 0.25f), 1e-5f);
}

TEST(AudioMixer, LoudSumsAreLimitedBelowFullScale) {
    AudioScene s;
    AudioSource& src = s.Source();
    for (int i = 0; i < 16; ++i) src.PlayOneShot(Dc(0.9f, i % 2 ? kBlock : kBlock / 2));
    for (float x : s.Mix()) {
        ASSERT_LT(std::fabs(x), 1.0f);
        ASSERT_GT(std::fabs(x), engine::kSoftClipKnee);
    }
    EXPECT_FLOAT_EQ(engine::SoftClip(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(engine::SoftClip(-0.8f), -0.8f);
    EXPECT_LT(engine::SoftClip(0.81f), 0.81f);
    EXPECT_LT(engine::SoftClip(3.0f), engine::SoftClip(4.0f));  // still rising: loud stays louder
}

TEST(AudioMixer, AFullVoicePoolDropsTheNewSoundAndSaysSo) {
    engine::Simulation sim(testing_support::FastConfig());
    engine::AudioSystemConfig config;
    config.voiceCapacity = 4;
    auto& audio = sim.GetEngine().AddSystem<engine::AudioSystem>(sim.GetEngine(),
                                                                   std::make_unique<engine::NullAudioDevice>(), config);
    auto& src = sim.GetScene().CreateObject("Ears").AddComponent<AudioSource>();
    engine::LogCapture log;
    for (int i = 0; i < 5; ++i) src.PlayOneShot(Dc(0.1f, kBlock));
    EXPECT_EQ(src.OneShotCount(), 4);
    EXPECT_TRUE(log.Contains("voices busy"));
    EXPECT_LT(Deviation(audio.MixFrames(kBlock), 0.4f), 1e-6f);
    src.PlayOneShot(Dc(0.1f, kBlock));  // the ended voices are free again
    EXPECT_EQ(src.OneShotCount(), 1);
}

// The voices below a long one end first: it still follows volume changes, a new sound takes
// a freed voice beneath it, and all of them end.
TEST(AudioMixer, AVoiceAboveEndedOnesFollowsChangesAndEnds) {
    AudioScene s;
    AudioSource& src = s.Source();
    src.PlayOneShot(Dc(0.1f, kBlock));
    src.PlayOneShot(Dc(0.1f, kBlock));
    src.PlayOneShot(Dc(0.2f, 4 * kBlock));
    EXPECT_LT(Deviation(s.Mix(), 0.4f), 1e-6f);
    EXPECT_EQ(src.OneShotCount(), 1);
    src.volume = 0.5f;
    s.Mix();  // the change glides over one block
    EXPECT_LT(Deviation(s.Mix(), 0.1f), 1e-6f);
    src.PlayOneShot(Dc(0.3f, kBlock));
    EXPECT_EQ(src.OneShotCount(), 2);
    EXPECT_LT(Deviation(s.Mix(), 0.1f + 0.15f), 1e-6f);
    EXPECT_LT(Deviation(s.Mix(), 0.0f), 1e-9f);
    EXPECT_EQ(s.audio.ActiveVoiceCount(), 0);
}

TEST(AudioMixer, ManyCommandsInOneFrameAllArrive) {
    // More commands than the ring holds wait on the game's side instead of being lost.
    engine::Simulation sim(testing_support::FastConfig());
    engine::AudioSystemConfig config;
    config.commandCapacity = 16;
    auto& audio = sim.GetEngine().AddSystem<engine::AudioSystem>(sim.GetEngine(),
                                                                   std::make_unique<engine::NullAudioDevice>(), config);
    auto& src = sim.GetScene().CreateObject("Ears").AddComponent<AudioSource>();
    for (int i = 0; i < 40; ++i) src.PlayOneShot(Dc(0.01f, kBlock));
    EXPECT_LT(Deviation(audio.MixFrames(kBlock), 0.4f), 1e-5f);
}
