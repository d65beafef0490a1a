// Taps, clicks, receivers and scroll views, driven as a player would through the headless driver.
#include <functional>

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/ui/UI.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::Vector2;
using ui_test::Centered;
using ui_test::FullScreen;
using ui_test::ListScene;
using ui_test::UiWorld;

TEST(UiButtonClick, OnlyPressAndReleaseOverAClickableButtonClicks) {
    struct Case {
        const char* what;
        std::function<void(engine::UiButton&)> setup;
        Vector2 releaseOffset;  // from the button's centre, pixels
        int clicks;
    };
    const Case cases[] = {
        {"press and release over it", [](engine::UiButton&) {}, {0, 0}, 1},
        {"released a little off centre, still over it", [](engine::UiButton&) {}, {30, 10}, 1},
        {"released elsewhere", [](engine::UiButton&) {}, {200, 0}, 0},
        {"not interactable", [](engine::UiButton& b) { b.interactable = false; }, {0, 0}, 0},
        {"component switched off", [](engine::UiButton& b) { b.SetEnabled(false); }, {0, 0}, 0},
        {"its group not interactable",
         [](engine::UiButton& b) { b.Object().Parent()->AddComponent<engine::UiGroup>().interactable = false; }, {0, 0}, 0},
        {"its group lets taps through",
         [](engine::UiButton& b) { b.Object().Parent()->AddComponent<engine::UiGroup>().blocksRaycasts = false; }, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiWorld w;
        auto& screen = w.Screen("Screen");
        auto& window = w.Element(screen, "Window", FullScreen());
        int clicks = 0;
        auto& button = w.Button(window, "Play", Centered({200, 80}), &clicks);
        auto& label = w.Element(button.Object(), "Text", FullScreen());
        label.AddComponent<engine::UiText>("Play").raycastTarget = true;  // taps on the label reach the button
        c.setup(button);
        Vector2 at = w.CenterOf(button.Object());
        w.sim.PressPointer(at);
        w.sim.Step();
        w.sim.ReleasePointer(at + c.releaseOffset);
        w.sim.Step();
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST(UiButtonClick, HeldButtonLooksPressedAndADisabledOneLooksDisabled) {
    UiWorld w;
    auto& screen = w.Screen("Screen");
    int clicks = 0;
    auto& button = w.Button(screen, "Button", Centered({200, 100}), &clicks);
    auto& other = w.Button(screen, "Other", Centered({100, 100}, {0, 300}), &clicks);
    other.interactable = false;
    w.sim.PressPointer(w.CenterOf(button.Object()));
    w.sim.Step();
    EXPECT_TRUE(button.IsPressed());
    auto quads = w.Draw();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].color, button.pressedColor);
    EXPECT_NEAR(quads[0].max.x - quads[0].min.x, 200 * button.pressedScale, 1e-3f);
    EXPECT_EQ(quads[1].color, other.disabledColor);
    // Sliding off the button lets it go back to normal while still held.
    w.sim.GetEngine().GetInput().MovePointer({10, 10});
    w.sim.Step();
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(w.Draw()[0].color, button.normalColor);
    w.sim.ReleasePointer({10, 10});
    w.sim.Step();
    EXPECT_EQ(clicks, 0);
}

TEST(UiButtonClick, AFailingListenerIsLoggedAndTheOthersStillRun) {
    UiWorld w;
    auto& screen = w.Screen("Screen");
    int clicks = 0;
    auto& button = w.Button(screen, "Shop", Centered({100, 100}), &clicks);
    button.AddListener([] { throw std::runtime_error("no gems"); });
    button.AddListener([&] { ++clicks; });
    engine::LogCapture log;
    w.Tap(w.CenterOf(button.Object()));
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(log.Contains("no gems"));
    button.RemoveAllListeners();
    EXPECT_TRUE(button.Click());
    EXPECT_EQ(clicks, 2);
}

TEST(UiReceivers, TapsPassThroughAScreenWhoseReceiverIsOff) {
    UiWorld w;
    auto& home = w.Screen("Home", 0);
    int homeClicks = 0;
    auto& play = w.Button(home, "Play", Centered({200, 100}), &homeClicks);
    auto& popup = w.Screen("Popup", 1);
    auto& dark = w.Panel(popup, "DarkPanel", FullScreen(), {0, 0, 0, 0.5f});
    Vector2 at = w.CenterOf(play.Object());

    // The pop-up's dark panel covers the home screen and takes the tap.
    EXPECT_EQ(w.ui.HitTest(at), &dark);
    w.Tap(at);
    EXPECT_EQ(homeClicks, 0);

    // Switched off, the pop-up stays on screen but the tap lands on the screen beneath.
    popup.GetComponent<engine::UiScreen>()->SetReceivesInput(false);
    EXPECT_EQ(w.ui.HitTest(at), &play.Object());
    w.Tap(at);
    EXPECT_EQ(homeClicks, 1);
    EXPECT_EQ(w.Draw().size(), 2u);

    // With both off the tap hits nothing; a screen without a receiver never takes taps.
    home.GetComponent<engine::UiScreen>()->SetReceivesInput(false);
    EXPECT_EQ(w.ui.HitTest(at), nullptr);
    w.Tap(at);
    EXPECT_EQ(homeClicks, 1);
    popup.GetComponent<engine::UiScreen>()->SetReceivesInput(true);
    EXPECT_EQ(w.ui.HitTest(at), &dark);
    w.GetScene().Destroy(*popup.GetComponent<engine::UiInputReceiver>());
    w.sim.Step();
    EXPECT_EQ(w.ui.HitTest(at), nullptr);
}

TEST(UiScrollView, ADragScrollsTheListWithoutClickingTheButtonUnderIt) {
    UiWorld w;
    ListScene list(w);
    list.view->inertia = false;
    Vector2 at = w.CenterOf(list.buttons[1]->Object());
    w.Drag(at, at + Vector2{0, 100});
    EXPECT_EQ(list.clicks, 0);
    EXPECT_NEAR(list.ContentY(), 100, 1e-3f);
    // What scrolled into view under the same point is the item further down.
    EXPECT_EQ(w.ui.HitTest(at), &list.buttons[2]->Object());
    // A small wobble is still a tap.
    w.Drag(at, at + Vector2{0, 4}, 2);
    EXPECT_EQ(list.clicks, 1);
}

TEST(UiScrollView, TheContentIsClampedToItsBounds) {
    UiWorld w;
    ListScene list(w);
    list.view->inertia = false;
    Vector2 at = w.CenterOf(*list.viewport);
    w.Drag(at, at + Vector2{0, 2000});
    EXPECT_NEAR(list.ContentY(), 600, 1e-3f);  // the last item at the bottom of the viewport
    w.Drag(at, at - Vector2{0, 2000});
    EXPECT_NEAR(list.ContentY(), 0, 1e-3f);  // the first item at the top
    // A position far beyond the end is pulled back at the next layout.
    list.content->RequireComponent<engine::UiRect>().SetAnchoredPosition({0, -10000});
    w.ui.Layout();
    EXPECT_NEAR(list.ContentY(), 0, 1e-3f);
    // The wheel scrolls by notches, within the same bounds.
    w.sim.GetEngine().GetInput().MovePointer(at);
    w.sim.GetEngine().GetInput().Scroll(-2);
    w.sim.Step();
    EXPECT_NEAR(list.ContentY(), 2 * list.view->wheelStep, 1e-3f);
    w.sim.GetEngine().GetInput().Scroll(-100);
    w.sim.Step();
    EXPECT_NEAR(list.ContentY(), 600, 1e-3f);
}

TEST(UiScrollView, AShortListStaysAtTheTop) {
    UiWorld w;
    ListScene list(w, 200);
    Vector2 at = w.CenterOf(*list.viewport);
    w.Drag(at, at + Vector2{0, 100});
    w.sim.Step(5);
    EXPECT_NEAR(list.ContentY(), 0, 1e-3f);
}

TEST(UiScrollView, AFlickGlidesOnAndStopsInsideTheBounds) {
    UiWorld w;
    ListScene list(w);
    Vector2 at = w.CenterOf(*list.viewport);
    w.Drag(at, at + Vector2{0, 100}, 4);
    float atRelease = list.ContentY();
    EXPECT_GT(list.view->Velocity().y, 0);
    w.sim.RunFor(5);
    EXPECT_GT(list.ContentY(), atRelease + 10);
    EXPECT_LE(list.ContentY(), 600 + 1e-3f);
    EXPECT_EQ(list.view->Velocity().y, 0);
    // Without inertia the list stops where it was let go.
    list.view->inertia = false;
    list.content->RequireComponent<engine::UiRect>().SetAnchoredPosition({0, 0});
    w.Drag(at, at + Vector2{0, 100}, 4);
    w.sim.RunFor(1);
    EXPECT_NEAR(list.ContentY(), 100, 1e-3f);
}

TEST(UiScrollView, ContentIsClippedToTheViewport) {
    UiWorld w;
    ListScene list(w);
    auto quads = w.Draw();
    // The viewport and the items that reach into it: items 0 to 2 (item 3 starts at 300 down).
    ASSERT_EQ(quads.size(), 4u);
    engine::UiBounds viewport = list.viewport->RequireComponent<engine::UiRect>().PixelRect();
    EXPECT_GT(quads[0].clipMin.x, quads[0].clipMax.x);
    for (std::size_t i = 1; i < quads.size(); ++i) {
        EXPECT_EQ(quads[i].clipMin, viewport.min);
        EXPECT_EQ(quads[i].clipMax, viewport.max);
    }
    // A tap below the viewport on a clipped-away item does not reach it.
    Vector2 hidden = w.CenterOf(list.buttons[4]->Object());
    ASSERT_LT(hidden.y, viewport.min.y);
    w.Tap(hidden);
    EXPECT_EQ(list.clicks, 0);
}

}  // namespace
