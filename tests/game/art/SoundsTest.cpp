#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "game/art/Sounds.h"

namespace {
namespace art = flonkit::art;

struct Sounds : ::testing::Test {
    static void SetUpTestSuite() {
        for (std::string_view name : art::SoundNames()) made[std::string(name)] = art::SynthesizeSound(name);
    }
    static const std::vector<float>& Of(const std::string& name) { return made.at(name); }
    static inline std::map<std::string, std::vector<float>> made;
};

float Peak(const std::vector<float>& s) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    return m;
}
int ZeroCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

TEST_F(Sounds, TheFifteenClipsOfTheSoundManagerAllExist) {
    const char* expected[] = {"butonClick", "buy",  "gameOver", "highScore",   "gameMusic", "itemCollected", "jump",
                              "scream",     "splashWater", "wave", "teleport", "explosion", "hoopHit", "basket",
                              "electroShock"};
    ASSERT_EQ(art::SoundNames().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(art::SoundNames()[i], expected[i]);
    EXPECT_TRUE(art::SynthesizeSound("soundVolume").empty());
    EXPECT_TRUE(art::SynthesizeSound("Jump").empty());  // names are matched with their case
    EXPECT_EQ(art::SoundClip("nothing"), nullptr);
}

TEST_F(Sounds, EffectsAreAudibleNormalisedAndStartAndEndAtRest) {
    struct Case {
        const char* name;
        float minSeconds, maxSeconds;
    };
    const Case cases[] = {{"butonClick", 0.02f, 0.1f}, {"buy", 0.2f, 0.8f},        {"gameOver", 0.8f, 2.5f},
                          {"highScore", 0.6f, 2.0f},   {"itemCollected", 0.3f, 1.0f}, {"jump", 0.1f, 0.4f},
                          {"scream", 0.5f, 1.5f},      {"splashWater", 0.4f, 1.2f}, {"wave", 2.0f, 5.0f},
                          {"teleport", 0.4f, 1.2f},    {"explosion", 0.8f, 2.5f},  {"hoopHit", 0.2f, 0.7f},
                          {"basket", 0.25f, 0.8f},     {"electroShock", 0.4f, 1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& s = Of(c.name);
        float seconds = static_cast<float>(s.size()) / art::kSoundRate;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        EXPECT_NEAR(Peak(s), art::kSoundPeak, 0.01f);
        EXPECT_LT(std::fabs(s.front()), 0.01f);
        EXPECT_LT(std::fabs(s.back()), 0.01f);
        double energy = 0;
        for (float v : s) energy += v * v;
        EXPECT_GT(std::sqrt(energy / s.size()), 0.02);  // more than a faint blip
        for (float v : s) ASSERT_TRUE(std::isfinite(v));
    }
}

TEST_F(Sounds, SynthesisIsRepeatable) {
    for (std::string_view name : art::SoundNames()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(art::SynthesizeSound(name), Of(std::string(name)));
    }
}

TEST_F(Sounds, TheJumpRisesInPitch) {
    const auto& s = Of("jump");
    std::size_t half = s.size() / 2;
    EXPECT_GT(ZeroCrossings(s, half, s.size()), ZeroCrossings(s, 0, half) * 3 / 2);
}

TEST_F(Sounds, TheMusicLoopsWithoutASeam) {
    const auto& m = Of("gameMusic");
    float seconds = static_cast<float>(m.size()) / art::kSoundRate;
    EXPECT_GE(seconds, 20.0f);
    EXPECT_LE(seconds, 40.0f);
    EXPECT_NEAR(Peak(m), art::kSoundPeak, 0.01f);
    // Across the seam the wave moves no more than it does between neighbours inside the loop,
    // and keeps its slope.
    float maxStep = 0, maxBend = 0;
    for (std::size_t i = 2; i < m.size(); ++i) {
        maxStep = std::max(maxStep, std::fabs(m[i] - m[i - 1]));
        maxBend = std::max(maxBend, std::fabs((m[i] - m[i - 1]) - (m[i - 1] - m[i - 2])));
    }
    std::size_t n = m.size();
    float seamStep = m[0] - m[n - 1];
    EXPECT_LE(std::fabs(seamStep), maxStep);
    EXPECT_LT(std::fabs(seamStep), 0.05f);
    EXPECT_LE(std::fabs(seamStep - (m[n - 1] - m[n - 2])), maxBend);
    EXPECT_LE(std::fabs((m[1] - m[0]) - seamStep), maxBend);
    // Music all the way through: no silent second.
    for (std::size_t start = 0; start + art::kSoundRate <= n; start += art::kSoundRate) {
        double energy = 0;
        for (std::size_t i = start; i < start + art::kSoundRate; ++i) energy += m[i] * m[i];
        EXPECT_GT(std::sqrt(energy / art::kSoundRate), 0.03) << "second " << start / art::kSoundRate;
    }
}

TEST_F(Sounds, ClipsAreMadeOnceAndShared) {
    auto a = art::SoundClip("basket");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(art::SoundClip("basket"), a);
    EXPECT_EQ(a->Name(), "basket");
    EXPECT_EQ(a->Channels(), 1);
    EXPECT_EQ(a->Frequency(), art::kSoundRate);
    // Kept as 16 bits: every sample within half a step of the synthesised one.
    const std::vector<float>& made = Of("basket");
    ASSERT_TRUE(a->IsInt16());
    ASSERT_EQ(a->Samples(), static_cast<std::int64_t>(made.size()));
    for (std::size_t i = 0; i < made.size(); ++i) ASSERT_NEAR(a->Sample(i), made[i], 0.5f / 32768) << i;
}

}  // namespace
