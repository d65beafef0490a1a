// Playing the UI without a pointer: the arrow keys move a focus between buttons, Submit
// presses it, and the focus follows the screens as they take and give up input.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/UI.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::Key;
using engine::Vector2;
using ui_test::Centered;
using ui_test::FullScreen;
using ui_test::ListScene;
using ui_test::UiWorld;

// Three rows (A at the top) of three buttons 150 apart; B2 cannot be clicked and C1 is left to
// the pointer.
struct Grid {
    explicit Grid(UiWorld& w, const std::string& screenName = "Menu", int sortOrder = 0) {
        screen = &w.Screen(screenName, sortOrder);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                std::string name = std::string(1, static_cast<char>('A' + row)) + std::to_string(col + 1);
                Vector2 at{150.0f * (col - 1), 200 - 100.0f * row};
                engine::UiButton& b = w.Button(*screen, screenName + "." + name, Centered({100, 60}, at), &clicks);
                buttons.push_back(&b);
                b.AddListener([this, name] { clicked.push_back(name); });
            }
        buttons[4]->interactable = false;  // B2
        buttons[6]->navigable = false;     // C1
    }
    engine::GameObject* screen;
    std::vector<engine::UiButton*> buttons;
    std::vector<std::string> clicked;
    int clicks = 0;
};

TEST(UiFocus, ArrowsMoveToTheNearestClickableButtonThatWay) {
    struct Case {
        std::vector<Key> keys;
        const char* focused;
    };
    const Case cases[] = {
        {{Key::Down}, "A1"},  // the first arrow only shows the focus, top-left
        {{Key::Right}, "A1"},
        {{Key::Down, Key::Right}, "A2"},
        {{Key::Down, Key::Right, Key::Right, Key::Right}, "A3"},  // no wrapping round
        {{Key::Down, Key::Left}, "A1"},
        {{Key::Down, Key::Up}, "A1"},
        {{Key::Down, Key::Down}, "B1"},
        {{Key::Down, Key::Down, Key::Right}, "B3"},               // over the disabled B2
        {{Key::Down, Key::Right, Key::Down}, "C2"},               // down the column past B2
        {{Key::Down, Key::Down, Key::Down}, "C2"},                // C1 is the pointer's only
        {{Key::Down, Key::Down, Key::Down, Key::Left}, "B1"},     // nothing left of it in its row
        {{Key::Down, Key::Down, Key::Down, Key::Up}, "A2"},
        {{Key::Down, Key::Right, Key::Right, Key::Down, Key::Down, Key::Left}, "C2"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (Key k : c.keys) trace += std::to_string(static_cast<int>(k)) + " ";
        SCOPED_TRACE(trace);
        UiWorld w;
        Grid grid(w);
        for (Key k : c.keys) w.Press(k);
        EXPECT_EQ(w.Focused(), std::string("Menu.") + c.focused);
        EXPECT_EQ(grid.clicks, 0) << "moving the focus clicks nothing";
    }
}

TEST(UiFocus, AScreenCanChooseWhereTheFocusStarts) {
    UiWorld w;
    Grid grid(w);
    grid.buttons[5]->focusFirst = true;  // B3
    w.Press(Key::Left);
    EXPECT_EQ(w.Focused(), "Menu.B3");
}

TEST(UiFocus, SubmitClicksTheFocusedButtonAsAPointerWould) {
    UiWorld w;
    Grid grid(w);
    w.Press(Key::Submit);  // shows the focus, presses nothing yet
    EXPECT_EQ(w.Focused(), "Menu.A1");
    EXPECT_TRUE(grid.clicked.empty());
    w.Press(Key::Right);
    w.Press(Key::Submit);
    EXPECT_EQ(grid.clicked, std::vector<std::string>{"A2"});
    EXPECT_EQ(grid.clicks, 1) << "every listener of the button runs";
    // A button switched off under the focus is not pressed: the focus goes back to the start.
    grid.buttons[1]->interactable = false;
    w.Press(Key::Submit);
    EXPECT_EQ(w.Focused(), "Menu.A1");
    EXPECT_EQ(grid.clicked.size(), 1u);
}

TEST(UiFocus, APointerPressHidesTheFocus) {
    UiWorld w;
    Grid grid(w);
    w.Press(Key::Down);
    w.Press(Key::Right);
    ASSERT_EQ(w.Focused(), "Menu.A2");
    EXPECT_TRUE(w.sim.GetEngine().GetInput().FocusShown());
    w.Tap({5, 5});  // on nothing
    EXPECT_EQ(w.Focused(), "");
    EXPECT_FALSE(w.sim.GetEngine().GetInput().FocusShown()) << "a controller's A taps again";
    w.Press(Key::Submit);
    EXPECT_TRUE(grid.clicked.empty());
    EXPECT_EQ(w.Focused(), "Menu.A1") << "shown again from the start";
}

TEST(UiFocus, TheFocusFollowsTheScreenOnTop) {
    UiWorld w;
    Grid home(w, "Home");
    w.Press(Key::Down);
    w.Press(Key::Down);
    ASSERT_EQ(w.Focused(), "Home.B1");
    // A pop-up comes up and switches the home screen's input off.
    Grid popup(w, "Popup", 1);
    home.screen->GetComponent<engine::UiScreen>()->SetReceivesInput(false);
    w.sim.Step();
    EXPECT_EQ(w.Focused(), "Popup.A1");
    w.Press(Key::Right);
    w.Press(Key::Submit);
    EXPECT_EQ(popup.clicked, std::vector<std::string>{"A2"});
    EXPECT_TRUE(home.clicked.empty());
    // It closes: the home screen takes input again and gets the focus at its start.
    popup.screen->SetActive(false);
    home.screen->GetComponent<engine::UiScreen>()->SetReceivesInput(true);
    w.sim.Step();
    EXPECT_EQ(w.Focused(), "Home.A1");
    // A screen on top with nothing the focus may rest on hides it.
    auto& run = w.Screen("InGame", 2);
    int pauses = 0;
    w.Button(run, "Pause", Centered({80, 80}, {200, 400}), &pauses).navigable = false;
    w.sim.Step();
    EXPECT_EQ(w.Focused(), "");
    w.Press(Key::Down);
    w.Press(Key::Submit);
    EXPECT_EQ(w.Focused(), "");
    EXPECT_EQ(pauses, 0);
    EXPECT_TRUE(home.clicked.empty());
}

TEST(UiFocus, AFocusedButtonOutOfSightScrollsIntoView) {
    UiWorld w;
    ListScene list(w);
    for (int i = 0; i < 6; ++i) w.Press(Key::Down);
    ASSERT_EQ(w.Focused(), "Item5");
    w.ui.Layout();
    auto inside = [&](const engine::UiButton& b) {
        engine::UiBounds r = b.Object().RequireComponent<engine::UiRect>().PixelRect();
        engine::UiBounds v = list.viewport->RequireComponent<engine::UiRect>().PixelRect();
        return r.min.y >= v.min.y - 1e-3f && r.max.y <= v.max.y + 1e-3f;
    };
    EXPECT_TRUE(inside(*list.buttons[5]));
    for (int i = 0; i < 5; ++i) w.Press(Key::Up);
    ASSERT_EQ(w.Focused(), "Item0");
    w.ui.Layout();
    EXPECT_TRUE(inside(*list.buttons[0]));
    EXPECT_NEAR(list.ContentY(), 0, 1e-3f) << "back at the top, no further";
    w.Press(Key::Submit);
    EXPECT_EQ(list.clicks, 1);
}

TEST(UiFocus, TheRingSurroundsTheButtonUnderTheScreensAbove) {
    UiWorld w;
    auto& menu = w.Screen("Menu");
    int clicks = 0;
    auto& play = w.Button(menu, "Play", Centered({200, 80}), &clicks);
    auto& fade = w.Screen("Fade", 5);  // drawn over everything, takes no input
    w.Panel(fade, "Dark", FullScreen(), {0, 0, 0, 0.5f});
    fade.GetComponent<engine::UiScreen>()->SetReceivesInput(false);
    w.sim.Step();
    ASSERT_EQ(w.Draw().size(), 2u) << "no ring before a key is pressed";

    w.Press(Key::Down);
    ASSERT_EQ(w.Focused(), "Play");
    auto quads = w.Draw();
    ASSERT_GT(quads.size(), 2u);
    engine::UiBounds button = play.Object().RequireComponent<engine::UiRect>().PixelRect();
    engine::UiBounds ring{quads[1].min, quads[1].max};
    for (std::size_t i = 1; i + 1 < quads.size(); ++i) {
        EXPECT_NE(quads[i].texture, nullptr) << "quad " << i << " is not the ring's picture";
        ring = {{std::min(ring.min.x, quads[i].min.x), std::min(ring.min.y, quads[i].min.y)},
                {std::max(ring.max.x, quads[i].max.x), std::max(ring.max.y, quads[i].max.y)}};
    }
    EXPECT_TRUE(ring.min.x < button.min.x && ring.min.y < button.min.y && ring.max.x > button.max.x &&
                ring.max.y > button.max.y)
        << "the ring goes all round";
    EXPECT_EQ(quads.back().color.a, 0.5f) << "the screen above still draws last";
}

}  // namespace
