// --audio-out: a session's sound goes to a WAV file in step with the game's frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/Replay.h"
#include "app/Session.h"
#include "engine/audio/Wav.h"
#include "support/TempDir.h"

namespace {

using testing_support::TempDir;

constexpr int kRate = 48000;

// Six seconds of game time headless, the bot playing or nobody, its sound to `wav`.
flonkit::SessionSummary SoundSession(const std::filesystem::path& dir, const std::filesystem::path& wav,
                                     bool autoplay) {
    flonkit::SessionOptions o;
    o.headless = true;
    o.autoplay = autoplay;
    o.seed = 3;
    o.quitAfter = 6;
    o.dataDir = dir;
    o.audioOut = wav;
    flonkit::SessionSummary summary;
    EXPECT_EQ(flonkit::RunSession(o, &summary), 0);
    return summary;
}

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Two mixes compared in stretches of 20 ms: how many runs of differing stretches begin, and
// how many stretches are the same to the bit.
struct Comparison {
    int differingRuns = 0;
    int alike = 0;
};
Comparison Compare(const std::vector<float>& a, const std::vector<float>& b) {
    constexpr std::size_t kStretch = 2 * kRate / 50;
    Comparison c;
    bool before = false;
    for (std::size_t at = 0; at < std::min(a.size(), b.size()); at += kStretch) {
        bool differs = false;
        for (std::size_t i = at; i < std::min({at + kStretch, a.size(), b.size()}); ++i)
            differs = differs || a[i] != b[i];
        c.differingRuns += differs && !before;
        c.alike += !differs;
        before = differs;
    }
    return c;
}

}  // namespace

TEST(SoundFile, AHeadlessSessionWritesItsSoundFrameByFrameTheSameForTheSameSeed) {
    TempDir temp("flonkit-sound");
    auto played = temp.path / "played.wav";
    flonkit::SessionSummary summary = SoundSession(temp.path / "a", played, true);
    EXPECT_FALSE(std::filesystem::exists(flonkit::PartialPath(played)));

    engine::WavData wav = engine::ReadWav(played);
    ASSERT_EQ(wav.status, engine::WavStatus::Ok);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.sampleRate, kRate);
    // Every frame of 1/120 s mixes its 400 frames of sound (give or take the last rounding).
    const double expected = static_cast<double>(summary.frames) * kRate / 120;
    EXPECT_NEAR(static_cast<double>(wav.samples.size() / 2), expected, 1);

    auto again = temp.path / "again.wav";
    SoundSession(temp.path / "b", again, true);
    EXPECT_EQ(Bytes(played), Bytes(again));

    // The same seconds with nobody playing have the same music and no effects: the bot's
    // session differs from it only where its effects (the ball appearing, its jumps) sound,
    // again and again.
    auto idle = temp.path / "idle.wav";
    SoundSession(temp.path / "c", idle, false);
    engine::WavData quiet = engine::ReadWav(idle);
    ASSERT_EQ(quiet.samples.size(), wav.samples.size());
    Comparison c = Compare(wav.samples, quiet.samples);
    EXPECT_GE(c.differingRuns, 4);
    EXPECT_GT(c.alike, 50) << "between the effects both hold the same music";
}

TEST(SoundFile, AFileThatCannotBeWrittenStopsTheSessionBeforeItRuns) {
    TempDir temp("flonkit-sound");
    flonkit::SessionOptions o;
    o.headless = true;
    o.quitAfter = 1;
    o.dataDir = temp.path / "data";
    o.audioOut = temp.path / "missing-folder" / "sound.wav";
    EXPECT_EQ(flonkit::RunSession(o), 1);
    EXPECT_FALSE(std::filesystem::exists(o.dataDir / "settings.db"));
}
