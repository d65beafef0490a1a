/*
 * Checks that the overlay layer stands between the player's input and the game, and that overlays
 * keep time while the game is paused. A test adds a Box to the layer, feeds pointer and back-key
 * input through the simulation, and looks at what is left for the game when the frame begins. An
 * overlay can keep input from the game either by taking it or simply by being visible and modal.
 */
#include <gtest/gtest.h>

#include "engine/core/Simulation.h"
#include "platform/Platform.h"

namespace {

using Kind = engine::InputInterceptor::Kind;

// A box in the lower-left quarter of the screen: modal or not, it notes what it was given.
class Box final : public platform::Overlay {
public:
    bool up = true, modal = true;
    int presses = 0;
    float shownFor = 0;
    bool Visible() const override { return up; }
    bool Modal() const override { return modal; }
    // The back key is refused everywhere, so when the game fails to see it the cause is the
    // layer's modal rule and not this box. Pointer input inside is taken whatever its kind, but
    // only presses are counted, so a press and release add 1.
    bool TakeInput(Kind kind, engine::Vector2 p, engine::Vector2 screen) override {
        if (kind == Kind::Back) return false;
        bool inside = p.x < screen.x / 2 && p.y < screen.y / 2;
        if (inside && kind == Kind::PointerDown) ++presses;
        return inside;
    }
    void Tick(float seconds) override { shownFor += seconds; }
    void Draw(engine::Overlay2D&, engine::Vector2) override {}
};

TEST(OverlayLayer, WhatAnOverlayTakesNeverReachesTheGame) {
    struct Case {
        const char* name;
        bool up, modal;
        engine::Vector2 at;
        bool gameSeesIt;
        int boxPresses;
    };
    // In "modal, outside" the box refuses the press and the game still must not see it. "hidden"
    // keeps modal set to show that the flag has no effect while the overlay is not visible.
    for (auto c : {Case{"modal, inside", true, true, {100, 100}, false, 1},
                   Case{"modal, outside", true, true, {400, 900}, false, 0},
                   Case{"banner-like, on it", true, false, {100, 100}, false, 1},
                   Case{"banner-like, elsewhere", true, false, {400, 900}, true, 0},
                   Case{"hidden", false, true, {100, 100}, true, 0}}) {
        SCOPED_TRACE(c.name);
        engine::Simulation sim;
        Box box;
        box.up = c.up;
        box.modal = c.modal;
        platform::OverlayLayer::Of(sim.GetEngine()).Add(&box);
        // What the game's frame sees, once the frame's input is in.
        const engine::Input& in = sim.GetEngine().GetInput();
        // Starts as true so that the later check depends on the value read from the input after
        // the release.
        bool down = false, up = false, held = true, back = false;
        sim.beforeFrame = [&](std::int64_t) {
            // The press, the release and the back key come in three different frames, so each flag
            // is accumulated instead of overwritten by the next frame.
            down |= in.PointerDown();
            up |= in.PointerUp();
            back |= in.BackPressed();
        };
        sim.PressPointer(c.at);
        sim.Step(1);
        sim.ReleasePointer(c.at);
        sim.Step(1);
        held = in.PointerHeld();
        sim.PressBack();
        sim.Step(1);
        EXPECT_EQ(down, c.gameSeesIt);
        EXPECT_EQ(up, c.gameSeesIt);
        EXPECT_FALSE(held);
        EXPECT_EQ(back, !(c.up && c.modal));
        EXPECT_EQ(box.presses, c.boxPresses);
        // The layer was given the address of a local that is destroyed before the simulation, so
        // it has to be taken out first.
        platform::OverlayLayer::Of(sim.GetEngine()).Remove(&box);
    }
}

TEST(OverlayLayer, OverlaysTickInUnscaledTimeWhileTheGameIsPaused) {
    engine::Simulation sim;
    Box box;
    platform::OverlayLayer::Of(sim.GetEngine()).Add(&box);
    sim.GetEngine().GetTime().SetTimeScale(0);
    sim.Step(120);
    // At the simulation's default rate 120 steps make one second. Had the ticks been scaled by 0,
    // the sum would have stayed at 0.
    EXPECT_NEAR(box.shownFor, 1.0f, 1e-3f);
    platform::OverlayLayer::Of(sim.GetEngine()).Remove(&box);
}

}  // namespace
