// Fingers play the game as the mouse does: SDL's finger events, made by hand, go through the
// window's pointer mapping into the real game (a tap jumps below the top strip, a touch on a
// button presses it, a drag scrolls the shop) and into a recording, noted as the mouse's are.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "app/Replay.h"
#include "engine/backends/sdl/InputMapping.h"
#include "game/course/GemManager.h"
#include "support/HeadlessGame.h"
#include "support/Screens.h"
#include "support/SdlEvents.h"

using testing_support::Finger;
using testing_support::HeadlessGame;

namespace {

// The window's mapping in front of a headless engine whose screen is the window, a pixel a unit.
struct Touchscreen {
    explicit Touchscreen(engine::Simulation& s) : sim(s) {}

    engine::Vector2 Screen() const { return sim.GetEngine().GetInput().ScreenSize(); }
    void Send(const SDL_Event& e) {
        pointer.Apply(e, Screen(), Screen(), sim.GetEngine().GetInput());
        sim.Step(1);
    }
    // Where `pixels` (from the bottom-left) is as SDL gives a finger: fractions from the top-left.
    engine::Vector2 FingerAt(engine::Vector2 pixels) const {
        return {pixels.x / Screen().x, 1 - pixels.y / Screen().y};
    }
    void Tap(engine::Vector2 pixels) {
        engine::Vector2 f = FingerAt(pixels);
        Send(Finger(SDL_FINGERDOWN, 3, f.x, f.y));
        Send(Finger(SDL_FINGERUP, 3, f.x, f.y));
    }

    engine::Simulation& sim;
    engine::PointerMapping pointer;
};

TEST(Touch, ATapJumpsTheBallUnlessItIsInTheTopStrip) {
    struct Case {
        float fromTop;  // of the height
        bool jumps;
    };
    for (auto [fromTop, jumps] : {Case{0.5f, true}, Case{0.2f, true}, Case{0.1f, false}}) {
        SCOPED_TRACE(fromTop);
        HeadlessGame g;
        g.Game().StartGame(0);
        g.sim.Step(1);
        g.Seconds(0.8);
        Touchscreen touch(g.sim);
        touch.Send(Finger(SDL_FINGERDOWN, 0, 0.5f, fromTop));
        touch.Send(Finger(SDL_FINGERUP, 0, 0.5f, fromTop));
        g.sim.Step(2);
        EXPECT_EQ(g.Ball()->playerStatus == flonkit::PlayerStatus::Jumping, jumps);
    }
}

TEST(Touch, ATouchOnTheHomeScreensPlayButtonStartsARun) {
    HeadlessGame g;
    ASSERT_TRUE(g.WaitFor([&] { return g.PlayButton() != nullptr; }, 3));
    auto& button = g.PlayButton()->RequireComponent<engine::UiButton>();
    int clicks = button.ClickCount();
    Touchscreen touch(g.sim);
    touch.Tap(testing_support::CentreOf(g.sim, button.Object()));
    EXPECT_EQ(button.ClickCount(), clicks + 1);
    g.Seconds(1.4);
    EXPECT_NE(g.Ball(), nullptr) << "the ball is out";
}

TEST(Touch, ADragScrollsTheShopAndBuysNothing) {
    HeadlessGame g;
    flonkit::ShopCanvas& shop = *g.Game().canvasManager->ShopCanvas;
    shop.Show();
    shop.Init(1);
    g.Seconds(1);
    g.Game().gemManager->SetGemCount(10000);
    engine::GameObject& panel = *testing_support::FindOnScreen(g.sim, "ShopCanvas", "CharsPanel");
    auto contentTop = [&] { return panel.Require("Panel").RequireComponent<engine::UiRect>().AnchoredPosition().y; };
    ASSERT_FLOAT_EQ(contentTop(), 0);
    Touchscreen touch(g.sim);
    engine::Vector2 at = testing_support::CentreOf(g.sim, panel);
    for (int i = 0; i <= 10; ++i) {
        engine::Vector2 f = touch.FingerAt(at + engine::Vector2{0, 20.0f * i});
        touch.Send(Finger(i == 0 ? SDL_FINGERDOWN : SDL_FINGERMOTION, 3, f.x, f.y));
    }
    engine::Vector2 end = touch.FingerAt(at + engine::Vector2{0, 200});
    touch.Send(Finger(SDL_FINGERUP, 3, end.x, end.y));
    g.sim.Step(2);
    EXPECT_GT(contentTop(), 100) << "the grid moved up with the finger";
    EXPECT_EQ(g.Game().gemManager->GemCount(), 10000);
}

// The events a recording notes for what `gesture` sends, a frame each.
std::vector<flonkit::Recording::Event> Noted(const std::function<void(Touchscreen&)>& gesture) {
    engine::Simulation sim;
    flonkit::InputNotes notes;
    std::vector<flonkit::Recording::Event> noted;
    sim.beforeFrame = [&](std::int64_t frame) { notes.Note(sim.GetEngine(), frame, noted); };
    Touchscreen screen(sim);
    gesture(screen);
    return noted;
}

TEST(Touch, ARecordingNotesAFingersGestureAsTheSameGestureWithTheMouse) {
    using testing_support::MouseButton;
    using testing_support::MouseMotion;
    struct Case {
        const char* what;
        std::function<void(Touchscreen&)> mouse, finger;
    };
    // In a 540 x 960 screen, (135, 240) from the top-left is (0.25, 0.25) of it.
    const Case cases[] = {
        {"a tap",
         [](Touchscreen& s) {
             s.Send(MouseButton(SDL_MOUSEBUTTONDOWN, 135, 240));
             s.Send(MouseButton(SDL_MOUSEBUTTONUP, 135, 240));
         },
         [](Touchscreen& s) {
             s.Send(Finger(SDL_FINGERDOWN, 1, 0.25f, 0.25f));
             s.Send(Finger(SDL_FINGERUP, 1, 0.25f, 0.25f));
         }},
        {"a drag",
         [](Touchscreen& s) {
             s.Send(MouseButton(SDL_MOUSEBUTTONDOWN, 135, 240));
             s.Send(MouseMotion(135, 480));
             s.Send(MouseButton(SDL_MOUSEBUTTONUP, 135, 480));
         },
         [](Touchscreen& s) {
             s.Send(Finger(SDL_FINGERDOWN, 1, 0.25f, 0.25f));
             s.Send(Finger(SDL_FINGERMOTION, 1, 0.25f, 0.5f));
             s.Send(Finger(SDL_FINGERUP, 1, 0.25f, 0.5f));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<flonkit::Recording::Event> mouse = Noted(c.mouse), finger = Noted(c.finger);
        ASSERT_FALSE(mouse.empty());
        ASSERT_EQ(finger.size(), mouse.size());
        for (std::size_t i = 0; i < mouse.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(finger[i].frame, mouse[i].frame);
            EXPECT_EQ(finger[i].event.kind, mouse[i].event.kind);
            EXPECT_EQ(finger[i].event.position, mouse[i].event.position);
        }
    }
}

}  // namespace
