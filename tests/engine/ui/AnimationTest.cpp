// The UI animation kit: exits end within a second whatever the settings, entrances end at
// rest, animations run while the game is paused, and the automatic switch.
#include <gtest/gtest.h>

#include "engine/ui/UI.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::UiAnimation;
using engine::UiAnimationPhase;
using engine::UiMotion;
using engine::Vector2;
using engine::Vector3;
using ui_test::Centered;
using ui_test::FullScreen;
using ui_test::UiWorld;

// A screen with a window holding one element per motion, all with long animations.
struct AnimatedScreen {
    // Gives each element the same step for entrance and exit. The objects belong to the world
    // passed in, and this struct keeps only pointers to them, so the world has to outlive it.
    AnimatedScreen(UiWorld& w, float duration, float delay) {
        screen = &w.Screen("GameOver");
        window = &w.Panel(*screen, "UIP_Window", Centered({400, 600}));
        // The tests pick elements by this order: anims[0] pops, anims[1] fades, anims[2] and
        // anims[3] slide. Add new motions at the end.
        const UiMotion motions[] = {UiMotion::Pop, UiMotion::Fade, UiMotion::SlideFromLeft, UiMotion::SlideFromBottom};
        for (UiMotion m : motions) {
            auto& o = w.Panel(*window, "Element" + std::to_string(static_cast<int>(m)), Centered({50, 50}));
            anims.push_back(&o.AddComponent<UiAnimation>(engine::UiMotionStep{m, duration, delay},
                                                         engine::UiMotionStep{m, duration, delay}));
        }
    }
    // Holds only if the elements agree: while some are exiting and others are gone, it is false
    // for both phases.
    bool AllIn(UiAnimationPhase phase) const {
        for (auto* a : anims)
            if (a->Phase() != phase) return false;
        return true;
    }
    engine::GameObject* screen;
    engine::GameObject* window;
    std::vector<UiAnimation*> anims;
};

TEST(UiAnimationKit, ExitsEndWithinOneSecondAtAnySpeedEvenWhileThePauseHoldsGameTime) {
    struct Case {
        float speed, duration, delay;
    };
    // Speed divides both times. The second case would take 5 s and the fourth (5 + 5) / 4 = 2.5 s,
    // so these two need the one-second limit; the others end in time by themselves.
    for (const Case& c : {Case{1, 0.3f, 0}, Case{1, 3, 2}, Case{4, 0.3f, 0.1f}, Case{4, 5, 5}, Case{1.5f, 0.95f, 0}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " duration " << c.duration << " delay " << c.delay);
        UiWorld w;
        w.ui.SetAutoAnimation(false);
        w.ui.SetAnimationSpeed(c.speed);
        AnimatedScreen s(w, c.duration, c.delay);
        w.sim.Step();
        // A time scale of 0 is what a pause does to game time. The exit must still advance during
        // RunFor.
        w.sim.GetEngine().GetTime().SetTimeScale(0);
        w.ui.PlayExit(*s.screen);
        // Checked before any step runs: PlayExit itself changes the phase, even for elements that
        // still have a delay to wait out.
        EXPECT_TRUE(s.AllIn(UiAnimationPhase::Exiting));
        w.sim.RunFor(1.0);
        EXPECT_TRUE(s.AllIn(UiAnimationPhase::Gone));
        // Popped to nothing, faded out, slid away: only the window itself is still drawn.
        EXPECT_EQ(s.anims[0]->GetTransform().LocalScale(), (Vector3{0, 0, 0}));
        auto quads = w.Draw();
        EXPECT_EQ(quads.size(), 3u);  // the window and the two slid-away elements
        engine::UiBounds windowRect = s.window->RequireComponent<engine::UiRect>().PixelRect();
        // The window is the parent and is drawn first, so quads[0] is skipped. The slid elements
        // have to clear the window's rectangle, not merely have moved.
        for (std::size_t i = 1; i < quads.size(); ++i)
            EXPECT_FALSE(windowRect.Overlaps({quads[i].min, quads[i].max}));
    }
}

TEST(UiAnimationKit, AnEntranceEndsAtRestOnTheLaidOutRect) {
    UiWorld w;
    w.ui.SetAutoAnimation(false);
    w.ui.SetAnimationSpeed(4);
    AnimatedScreen s(w, 0.4f, 0.2f);
    auto& neighbour = w.Panel(*s.window, "Neighbour", Centered({50, 50}, {0, 100}));
    w.ui.Layout();
    std::vector<engine::UiBounds> atRest;
    // The resting rectangles are taken before anything is scaled or played, so that the end of the
    // entrance can be compared with an untouched layout.
    for (auto* a : s.anims) atRest.push_back(a->Object().RequireComponent<engine::UiRect>().PixelRect());
    engine::UiBounds neighbourRect = neighbour.RequireComponent<engine::UiRect>().PixelRect();

    // As the game does with its play button: shrink it to nothing, then ask for the entrance.
    s.anims[0]->GetTransform().SetLocalScale({0, 0, 0});
    w.ui.PlayEntrance(*s.screen);
    EXPECT_EQ(s.anims[1]->VisualAlpha(), 0);  // hidden while waiting for the delay
    w.sim.RunFor(0.1);                         // 0.05 s delay + half of 0.1 s at speed 4
    EXPECT_TRUE(s.AllIn(UiAnimationPhase::Entering));
    float midScale = s.anims[0]->GetTransform().LocalScale().x;
    EXPECT_GT(midScale, 0);
    // Not a check for less than 1, so a pop may pass its final size on the way.
    EXPECT_NE(midScale, 1);
    EXPECT_GT(s.anims[2]->VisualOffset().Length(), 0);
    // Moving elements leave their neighbours' layout alone.
    w.ui.Layout();
    EXPECT_EQ(neighbour.RequireComponent<engine::UiRect>().PixelRect().min, neighbourRect.min);

    // At speed 4 the entrance takes 0.05 + 0.1 = 0.15 s. With the 0.1 s already run this makes
    // 0.16 s, just past the end.
    w.sim.RunFor(0.06);
    EXPECT_TRUE(s.AllIn(UiAnimationPhase::Rest));
    // The scale was 0 when the entrance was asked for, yet it ends at 1: the rest scale is not
    // whatever the element happens to have at that moment.
    EXPECT_EQ(s.anims[0]->GetTransform().LocalScale(), (Vector3{1, 1, 1}));
    w.ui.Layout();
    for (std::size_t i = 0; i < s.anims.size(); ++i) {
        EXPECT_EQ(s.anims[i]->VisualAlpha(), 1);
        EXPECT_EQ(s.anims[i]->VisualOffset(), (Vector2{0, 0}));
        EXPECT_EQ(s.anims[i]->Object().RequireComponent<engine::UiRect>().PixelRect().min, atRest[i].min);
        EXPECT_EQ(s.anims[i]->Object().RequireComponent<engine::UiRect>().PixelRect().max, atRest[i].max);
    }
}

TEST(UiAnimationKit, APopReturnsToTheRestScaleAfterAnExit) {
    UiWorld w;
    w.ui.SetAutoAnimation(false);
    auto& screen = w.Screen("Home");
    auto& button = w.Panel(screen, "playButton", Centered({100, 100}));
    button.GetTransform().SetLocalScale({0.8f, 0.8f, 1});  // before the component wakes: its rest scale
    auto& anim = button.AddComponent<UiAnimation>();
    // Changed after the component was added, so the step has to be read when the entrance is
    // played. The exit keeps its default, which scales the button to nothing.
    anim.entrance.motion = UiMotion::Fade;  // an entrance that does not scale still undoes the exit's pop
    w.ui.PlayExit(screen);
    w.sim.RunFor(1);
    EXPECT_EQ(button.GetTransform().LocalScale(), (Vector3{0, 0, 0}));
    w.ui.PlayEntrance(screen);
    // No time has passed since PlayEntrance. A fade does not touch the scale, so the call itself
    // has to put 0.8 back, or the button would fade in at size zero.
    EXPECT_EQ(button.GetTransform().LocalScale(), (Vector3{0.8f, 0.8f, 1}));
    w.sim.RunFor(1);
    EXPECT_EQ(anim.Phase(), UiAnimationPhase::Rest);
}

TEST(UiAnimationKit, AFadeMultipliesIntoTheElementsDescendants) {
    UiWorld w;
    w.ui.SetAutoAnimation(false);
    auto& screen = w.Screen("Options");
    auto& window = w.Panel(screen, "Window", Centered({300, 300}));
    w.Panel(window, "Button", Centered({100, 50}));
    // The first step is the entrance and the second the exit. The entrance lasts 1 s, so the 0.5 s
    // run below stops it halfway.
    window.AddComponent<UiAnimation>(engine::UiMotionStep{UiMotion::Fade, 1, 0},
                                     engine::UiMotionStep{UiMotion::Fade, 0.5f, 0});
    w.ui.PlayEntrance(screen);
    w.sim.RunFor(0.5);
    auto quads = w.Draw();
    ASSERT_EQ(quads.size(), 2u);
    // The wide range leaves the shape of the fade open; only a value clearly between hidden and
    // shown is required.
    EXPECT_GT(quads[0].color.a, 0.2f);
    EXPECT_LT(quads[0].color.a, 0.8f);
    // The button has no animation of its own, so its alpha can only come from the window above it.
    EXPECT_FLOAT_EQ(quads[1].color.a, quads[0].color.a);
}

TEST(UiAnimationKit, AutomaticAnimationPlaysEntrancesOnActivationOnlyWhenOn) {
    for (bool automatic : {true, false}) {
        SCOPED_TRACE(automatic);
        UiWorld w;
        w.ui.SetAutoAnimation(automatic);
        auto& screen = w.Screen("Gift");
        auto& box = w.Panel(screen, "Box", Centered({100, 100}));
        auto& anim = box.AddComponent<UiAnimation>();
        // Switched off and stepped first, so that the later SetActive(true) is a real activation
        // of an object that already has its animation.
        box.SetActive(false);
        w.sim.Step();
        box.SetActive(true);
        // Read straight after SetActive, with no step between: an automatic entrance has to start
        // within that call, at scale 0, or the box could be drawn once at full size.
        EXPECT_EQ(anim.Phase(), automatic ? UiAnimationPhase::Entering : UiAnimationPhase::Rest);
        EXPECT_EQ(box.GetTransform().LocalScale().x, automatic ? 0.0f : 1.0f);
    }
}

TEST(UiAnimationKit, InactiveDescendantsAreLeftAlone) {
    UiWorld w;
    w.ui.SetAutoAnimation(false);
    auto& screen = w.Screen("Home");
    auto& shown = w.Panel(screen, "playButton", Centered({100, 100}));
    auto& hidden = w.Panel(screen, "playButton2", Centered({100, 100}));
    auto& a = shown.AddComponent<UiAnimation>();
    auto& b = hidden.AddComponent<UiAnimation>();
    hidden.SetActive(false);
    w.ui.PlayExit(screen);
    EXPECT_EQ(a.Phase(), UiAnimationPhase::Exiting);
    // Still at rest, so the hidden button is not left in an exited state when something activates
    // it later.
    EXPECT_EQ(b.Phase(), UiAnimationPhase::Rest);
}

}  // namespace
