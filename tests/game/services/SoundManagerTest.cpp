#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/ui/UiSoundController.h"
#include "game/services/SoundManager.h"
#include "support/HeadlessGame.h"

using testing_support::HeadlessGame;

namespace {

std::vector<engine::AudioSource*> Sources(HeadlessGame& g) {
    return g.Game().soundManager->Object().GetComponents<engine::AudioSource>();
}
int MusicSources(HeadlessGame& g) {
    int n = 0;
    for (auto* s : Sources(g)) n += s->ignoreListenerVolume && s->IsPlaying();
    return n;
}
int OneShots(HeadlessGame& g) {
    int n = 0;
    for (auto* s : Sources(g)) n += s->OneShotCount();
    return n;
}

}  // namespace

TEST(Sound, MusicStartsAtLaunchAndEffectsShareOneFurtherSource) {
    HeadlessGame g;
    EXPECT_EQ(MusicSources(g), 1);
    auto& sm = *g.Game().soundManager;
    for (int i = 0; i < 30; ++i) sm.Play_Sound("jump", 0.225f);
    g.sim.Step(1);
    EXPECT_EQ(Sources(g).size(), 2u) << "the music source and one source for every effect";
    EXPECT_EQ(OneShots(g), 30);
    EXPECT_LE(Sources(g).size(), 16u);
    EXPECT_FLOAT_EQ(Sources(g)[0]->volume, 0.4f);
    EXPECT_TRUE(Sources(g)[0]->loop);
}

TEST(Sound, UnknownNamesPlayNothing) {
    HeadlessGame g;
    auto& sm = *g.Game().soundManager;
    for (const char* name : {"soundVolume", "Jump", "", "musicVolume"}) sm.Play_Sound(name, 1);
    g.sim.Step(1);
    EXPECT_EQ(OneShots(g), 0);
}

TEST(Sound, MutingSilencesEverythingAndSurvivesARestart) {
    HeadlessGame g;
    auto& sm = *g.Game().soundManager;
    sm.ToggleMute();
    g.sim.Step(1);
    EXPECT_TRUE(sm.isMute());
    EXPECT_TRUE(g.Engine().SystemOf<engine::AudioSystem>().Paused());
    EXPECT_EQ(MusicSources(g), 0);
    sm.Play_Sound("basket", 0.65f);
    sm.StartRoutine(sm.PlaySoundWithDelay(0.1f, "jump", 0.2f));
    g.Seconds(0.3);
    EXPECT_EQ(OneShots(g), 0);

    sm.ToggleMute();
    g.sim.Step(1);
    EXPECT_FALSE(sm.isMute());
    EXPECT_EQ(MusicSources(g), 1) << "exactly one music source after unmuting";
    EXPECT_EQ(Sources(g).size(), 1u);
}

TEST(Sound, MutedAtLaunchTheMusicDoesNotStart) {
    auto dir = std::filesystem::temp_directory_path() / ("flonkit-mute-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    engine::SimulationConfig config;
    config.dataDir = dir;
    {
        HeadlessGame g(config);
        g.Game().soundManager->ToggleMute();
        g.sim.Step(1);
    }
    {
        HeadlessGame g(config);
        g.sim.Step(2);
        EXPECT_EQ(MusicSources(g), 0);
        EXPECT_TRUE(g.Engine().SystemOf<engine::AudioSystem>().Paused());
    }
    std::filesystem::remove_all(dir);
}

TEST(Sound, TheSceneKeepsOnlyTheManagersListenerAndTheUiKitsOwn) {
    engine::Simulation sim;
    flonkit::GameManager& game = flonkit::BuildGameScene(sim.GetEngine());
    engine::Scene& scene = sim.GetScene();
    scene.CreateObject("Camera With Ears").AddComponent<engine::AudioListener>();
    engine::GameObject& ui = scene.CreateObject("UiSound");
    auto& kit = ui.AddComponent<engine::UiSoundController>();
    sim.Step(2);  // the manager starts; the stray listener goes at the end of the frame

    std::vector<engine::GameObject*> kept;
    for (auto* l : scene.FindObjectsOfType<engine::AudioListener>()) kept.push_back(&l->Object());
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_NE(std::find(kept.begin(), kept.end(), &ui), kept.end());
    EXPECT_NE(std::find(kept.begin(), kept.end(), &game.soundManager->Object()), kept.end());
    // The effects are heard from the sound manager's object, not from the kit's.
    auto& audio = sim.GetEngine().SystemOf<engine::AudioSystem>();
    ASSERT_NE(audio.ActiveListener(), nullptr);
    EXPECT_EQ(&audio.ActiveListener()->Object(), &game.soundManager->Object());

    // The kit's own sounds play on its object.
    kit.Play(engine::AudioClip::FromFloat("tick", std::vector<float>(4800, 0.1f), 1, 48000), 1);
    EXPECT_EQ(ui.GetComponent<engine::AudioSource>()->OneShotCount(), 1);
}
