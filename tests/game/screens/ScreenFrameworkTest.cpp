// The screen framework on a small scene of its own: a base screen with a button, a pop-up
// that switches the base's taps off, and the fader, at 45 and at 120 frames per second.
#include <gtest/gtest.h>

#include "engine/core/Simulation.h"
#include "engine/ui/UI.h"
#include "game/screens/Screens.h"
#include "tests/support/Screens.h"

namespace {

using engine::Simulation;
using engine::SimulationConfig;
using flonkit::BaseCanvas;
using flonkit::FadeControl;

// A bare concrete canvas: whatever the tests see beyond the click count is the behaviour of
// BaseCanvas itself.
class TestCanvas final : public BaseCanvas {
public:
    std::string ClassName() const override { return "TestCanvas"; }
    int clicks = 0;
};

// Builds the scene the tests share. The objects belong to the scene inside sim, so the raw
// pointers kept here are good for as long as this struct lives.
struct Screens {
    // The frame length is the inverse of the rate, so 45 gives steps of about 0.0222 s and 120
    // gives about 0.0083 s.
    explicit Screens(float fps) : sim(SimulationConfig{.frameSeconds = 1.0f / fps}) {
        engine::Scene& scene = sim.GetScene();
        scene.BeginBuild();
        base = &Make("Base", 0);
        popup = &Make("Popup", 10);
        // Show on the pop-up switches off the receivers of the screens in this list, and the end
        // of its close switches them on again unless m_ReactivateCanvasesWhenFinished is false.
        popup->m_CanvasesToDeactivated = {base};
        engine::GameObject& panel = engine::MakeElement(scene, popup->Object(), "DarkPanel",
                                                        {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}});
        // The panel is stretched over the whole pop-up, so it must not be a raycast target, or it
        // could take the taps meant for the button.
        panel.AddComponent<engine::UiImage>(engine::Color{0, 0, 0, 0.6f}).raycastTarget = false;
        panel.AddComponent<engine::UiGroup>();
        fade = &panel.AddComponent<FadeControl>();
        auto& cm = scene.CreateObject("CanvasManager").AddComponent<flonkit::CanvasManager>();
        manager = &cm;
        scene.EndBuild();
        // HideNow skips the one-second close and leaves the base's receiver alone, so a test
        // begins with the pop-up off and the base taking taps.
        popup->HideNow();
        sim.Step(1);
    }

    TestCanvas& Make(const char* name, int order) {
        engine::Scene& scene = sim.GetScene();
        engine::UiScreen& screen = engine::MakeScreen(scene, name, order);
        auto& canvas = screen.Object().AddComponent<TestCanvas>();
        engine::GameObject& b = engine::MakeElement(scene, screen.Object(), "Button", {.sizeDelta = {200, 100}});
        b.AddComponent<engine::UiImage>(engine::Color::White());
        auto& button = b.AddComponent<engine::UiButton>();
        // The handler keeps a reference to the canvas, which its scene object holds, so a press is
        // counted on the screen that owns the button.
        canvas.OnClick(button, [&canvas] { ++canvas.clicks; });
        return canvas;
    }

    // Tells whether the object is switched on, which is not the same as taking taps: a closing
    // screen is still active, and so is a base under a pop-up.
    bool Active(TestCanvas* c) { return c->Object().ActiveSelf(); }

    Simulation sim;
    TestCanvas* base = nullptr;
    TestCanvas* popup = nullptr;
    FadeControl* fade = nullptr;
    flonkit::CanvasManager* manager = nullptr;
};

class AtFrameRate : public testing::TestWithParam<float> {};

// The close lasts one second. The run of 0.9 s ends inside it, and the further 0.15 s, nearly
// seven frames at 45 per second, carries it past the end.
TEST_P(AtFrameRate, AClosingScreenSwitchesOffOneSecondAfterHideAndIgnoresClicksMeanwhile) {
    Screens s(GetParam());
    s.popup->Show();
    EXPECT_FALSE(s.base->ReceivesInput()) << "the pop-up switches the base's taps off";
    EXPECT_TRUE(testing_support::Press(s.sim, "Popup", "Button"));
    EXPECT_EQ(s.popup->clicks, 1);
    s.popup->Hide();
    testing_support::Press(s.sim, "Popup", "Button");
    EXPECT_EQ(s.popup->clicks, 1) << "a closing screen's buttons do nothing";
    s.sim.RunFor(0.9);
    EXPECT_TRUE(s.Active(s.popup)) << "still closing";
    s.sim.RunFor(0.15);
    EXPECT_FALSE(s.Active(s.popup));
    EXPECT_TRUE(s.base->ReceivesInput()) << "closing gives the base its taps back";
    EXPECT_TRUE(testing_support::Press(s.sim, "Base", "Button"));
    EXPECT_EQ(s.base->clicks, 1);
}

// Show does not cancel the timer Hide has started: the switch-off is due 1 s after Hide, and 0.3 s
// plus 0.8 s passes that moment although the screen was opened again in between.
TEST_P(AtFrameRate, ShowDuringTheCloseOpensAgainButTheSwitchOffStillHappens) {
    Screens s(GetParam());
    s.popup->Show();
    s.popup->Hide();
    s.sim.RunFor(0.3);
    s.popup->Show();
    EXPECT_TRUE(s.popup->ReceivesInput());
    s.sim.RunFor(0.8);
    EXPECT_FALSE(s.Active(s.popup)) << "the pending switch-off of the first Hide";
}

TEST_P(AtFrameRate, ShowCanvasLeavesAClosingScreenAloneAndWhenReadyWaitsForItsClose) {
    Screens s(GetParam());
    s.manager->MoreGamesCanvas = nullptr;
    // The by-name operations know the eight fields only; borrow one for the pop-up.
    s.manager->ShopCanvas = reinterpret_cast<flonkit::ShopCanvas*>(s.popup);
    s.popup->Show();
    s.popup->Hide();
    s.manager->ShowCanvas("ShopCanvas");
    s.sim.RunFor(1.1);
    EXPECT_FALSE(s.Active(s.popup)) << "ShowCanvas on a closing screen does nothing";
    s.popup->Show();
    s.popup->Hide();
    s.manager->ShowCanvasWhenReady("ShopCanvas", 0.2f);
    // Counted from Hide, 0.95 s is still inside the close and 1.15 s is past it. The 0.2 s delay
    // runs during the close: counted from the switch-off it would end only at 1.2 s, and the last
    // check would find the screen off.
    s.sim.RunFor(0.95);
    EXPECT_TRUE(s.Active(s.popup));
    s.sim.RunFor(0.2);
    EXPECT_TRUE(s.Active(s.popup)) << "opened again right after it switched off";
    EXPECT_FALSE(s.popup->IsClosing());
    s.manager->ShowCanvasWhenReady("NoSuchCanvas", 0);  // an unknown name is ignored
    s.sim.Step(2);
}

TEST_P(AtFrameRate, TimedOpeningsAndClosesStandStillWhilePausedButFadesGoOn) {
    Screens s(GetParam());
    // Switched on by hand and not with Show, so the base keeps its taps until the delayed opening
    // takes them. That makes the base's receiver the sign that the delay has ended.
    s.popup->Object().SetActive(true);
    s.popup->StartRoutine(s.popup->ShowWithDelay(0.5f));
    s.fade->FadeIn(0.5f);
    s.sim.GetEngine().GetTime().SetTimeScale(0);
    s.sim.RunFor(2);
    EXPECT_FALSE(s.popup->ReceivesInput() && !s.base->ReceivesInput()) << "the 0.5 s wait stands still";
    EXPECT_EQ(s.fade->currentAlpha, 1) << "the fader steps per frame, paused or not";
    s.sim.GetEngine().GetTime().SetTimeScale(1);
    s.sim.RunFor(0.6);
    EXPECT_FALSE(s.base->ReceivesInput());
}

// The step is worked out from a frame of 1/45 s whatever the real rate is: 0.0222 / 0.5 is 0.0444,
// and 1 / 0.0444 is 22.5, so 23 frames. At 120 frames per second the count is the same and the
// fade takes about 0.19 s.
TEST_P(AtFrameRate, AFadeIsAFixedStepPerFrame) {
    Screens s(GetParam());
    s.popup->Show();
    s.fade->FadeIn(0.5f);
    int frames = 0;
    // The limit of 1000 frames turns a fade that never arrives into a failed count instead of an
    // endless loop.
    while (s.fade->currentAlpha < 1 && frames < 1000) {
        s.sim.Step(1);
        ++frames;
    }
    EXPECT_EQ(frames, 23) << "0.5 s at 45 frames per second: 1 / (0.022222223 / 0.5) steps, the last one clamped";
}

INSTANTIATE_TEST_SUITE_P(Fps, AtFrameRate, testing::Values(45.0f, 120.0f));

TEST(FadeControl, FadeInOnlyFromTransparentFadeOutFromAnywhereAndOvershootClamped) {
    Screens s(120);
    s.popup->Show();
    FadeControl& f = *s.fade;
    f.FadeIn(0.5f);
    // Five steps of 0.0444 bring the alpha to about 0.22, so the fade-out starts part of the way
    // up.
    s.sim.Step(5);
    f.FadeOut(0.5f);
    s.sim.Step(1);
    f.FadeIn(0.5f);  // still fading out: ignored
    s.sim.Step(40);
    EXPECT_EQ(f.currentAlpha, 0) << "a fade-in asked for during a fade-out is ignored";
    // Sets the fader's state directly to force an overshoot: 0.9 + 0.3 would be 1.2, and one frame
    // must stop at the target of 1.
    f.currentAlpha = 0.9f;
    f.alphaTarget = 1;
    f.stepSize = 0.3f;
    s.sim.Step(1);
    EXPECT_EQ(f.currentAlpha, 1);
    f.FadeOutNow();
    EXPECT_EQ(f.currentAlpha, 0);
    EXPECT_EQ(f.group->alpha, 0);
    f.FadeNow();
    EXPECT_EQ(f.img->EffectiveColor().a, 0.6f) << "the image's own colour times its material's white";
    EXPECT_TRUE(f.img->HasPrivateMaterial()) << "each fader tints its own copy";
}

TEST(BaseCanvas, ListsSwitchOnlyWhatTheySayAndHideNowTouchesNoReceiver) {
    Screens s(120);
    s.popup->m_ReactivateCanvasesWhenFinished = false;
    s.popup->Show();
    s.popup->Hide();
    s.sim.RunFor(1.1);
    EXPECT_FALSE(s.base->ReceivesInput()) << "not reactivated when asked not to";
    // The close above left the base switched off, so its receiver is turned on by hand before the
    // pop-up takes it away again.
    s.base->SetReceivesInput(true);
    s.popup->Show();
    s.popup->HideNow();
    EXPECT_FALSE(s.base->ReceivesInput()) << "HideNow leaves the listed screens as they are";
    EXPECT_FALSE(s.Active(s.popup));
    // The base's own list is empty, so its receiver goes off with its own Hide and nothing turns
    // it back on.
    s.base->Show();
    s.base->Hide();
    s.sim.RunFor(1.1);
    EXPECT_FALSE(s.base->ReceivesInput());
    EXPECT_FALSE(s.Active(s.base)) << "a screen with no list touches only its own receiver";
}

}  // namespace
