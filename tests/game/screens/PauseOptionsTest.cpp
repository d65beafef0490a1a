// The pause screen over a stopped run, the options screen's two pairs, and the back key.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/UI.h"
#include "game/player/PlayerManager.h"
#include "game/screens/Screens.h"
#include "game/services/SoundManager.h"
#include "platform/popups/ScriptedPopups.h"
#include "support/HeadlessGame.h"

namespace {

using testing_support::FindOnScreen;
using testing_support::Visible;

// The whole game with shortcuts for these screens. The `screens` reference can be bound in its
// initialiser because the HeadlessGame base, and with it the game, is built first.
struct ScreensGame : testing_support::HeadlessGame {
    flonkit::CanvasManager& screens = *Game().canvasManager;
    float TimeScale() { return Engine().GetTime().TimeScale(); }
    int Balls() { return static_cast<int>(sim.GetScene().FindObjectsOfType<flonkit::PlayerManager>().size()); }
    // Adds up the one-shot sounds of all the sound manager's sources since the game began. Earlier
    // presses are included, so tests compare the count before and after a press.
    int Clicks() {
        int n = 0;
        for (auto* s : Game().soundManager->Object().GetComponents<engine::AudioSource>()) n += s->OneShotCount();
        return n;
    }
    // The in-game pause button: the pause screen up, then game time stopped.
    void PauseRun() {
        ASSERT_TRUE(testing_support::Press(sim, "InGameCanvas", "PauseButton"));
        ASSERT_TRUE(screens.PauseCanvas->IsOpen());
        sim.RunFor(0.3);  // its buttons pop in (the screens animate while paused)
    }
    // Pressed twice in quick succession, as an impatient player does.
    void DoubleClick(const char* screen, const char* name) {
        engine::GameObject* button = FindOnScreen(sim, screen, name);
        ASSERT_TRUE(Visible(button)) << name;
        // The position is taken once, so the second click lands on the same spot even if the first
        // has already moved or disabled the button.
        engine::Vector2 at = testing_support::CentreOf(sim, *button);
        testing_support::Click(sim, at);
        testing_support::Click(sim, at);
    }
    void OpenOptions() {
        sim.RunFor(0.8);
        ASSERT_TRUE(testing_support::Press(sim, "HomeCanvas", "OptionsButton"));
        sim.RunFor(0.3);
    }
    // The green sprite marks the choice in force, so in each pair one button should be green and
    // the other not.
    bool Green(const char* button) {
        auto& face = FindOnScreen(sim, "OptionsCanvas", button)->RequireComponent<engine::UiImage>();
        return face.sprite == screens.OptionsCanvas->greenButtonSprite;
    }
};

TEST(PauseScreen, EachButtonStartsGameTimeBeforeItsWorkAndClicksTwiceDoNothingMore) {
    enum class After { SameRun, Home, NewRun };
    struct Case {
        const char* button;
        After after;
    };
    for (bool twice : {false, true})
        for (auto [button, after] : {Case{"ResumeButton", After::SameRun}, {"HomeButton", After::Home},
                                     {"RePlayButton", After::NewRun}}) {
            SCOPED_TRACE(testing::Message() << button << (twice ? " pressed twice" : " pressed once"));
            ScreensGame g;
            g.StartRun();
            g.Tap();
            g.Seconds(0.3);
            g.PauseRun();
            ASSERT_EQ(g.TimeScale(), 0);
            // A weak reference turns false once its object is destroyed. This tells the old ball
            // from a new one, which counting balls can't do.
            engine::Weak<engine::GameObject> ball(g.Ball()->Object());
            if (twice) {
                g.DoubleClick("PauseCanvas", button);
            } else {
                ASSERT_TRUE(testing_support::Press(g.sim, "PauseCanvas", button));
            }
            EXPECT_EQ(g.TimeScale(), 1);
            // Stops just short of the 0.5 s at which home and replay clear the run: the ball
            // object must still exist then, but already be hidden, except after Resume.
            g.Seconds(0.45);
            ASSERT_TRUE(ball) << "home and replay clear the run only 0.5 s after the press";
            EXPECT_EQ(ball->RequireComponent<flonkit::PlayerManager>().isPlayerVisible, after == After::SameRun);
            // Brings the total to 1.05 s after the press, which is the 0.5 s before the run is
            // cleared plus the 0.55 s start delay.
            g.Seconds(0.6);
            EXPECT_EQ(g.TimeScale(), 1);
            EXPECT_FALSE(g.screens.PauseCanvas->Object().ActiveSelf()) << "the pause screen has closed";
            EXPECT_EQ(g.screens.HomeCanvas->Object().ActiveSelf(), after == After::Home);
            switch (after) {
                case After::SameRun:
                    EXPECT_TRUE(ball);
                    EXPECT_TRUE(g.Game().play);
                    break;
                case After::Home:
                    EXPECT_EQ(g.Balls(), 0);
                    EXPECT_FALSE(g.Game().play);
                    break;
                case After::NewRun:
                    EXPECT_FALSE(ball);
                    EXPECT_EQ(g.Balls(), 1) << "one new ball 0.5 + 0.55 s after the press";
                    EXPECT_TRUE(g.Game().play);
                    break;
            }
            if (after == After::Home) {
                g.Seconds(0.5);
                g.StartRun();  // the home screen it came back to takes the next run
                EXPECT_EQ(g.Balls(), 1);
            }
        }
}

TEST(PauseScreen, ReplayBringsTheNewBallHalfASecondAndThenTheStartDelayLater) {
    ScreensGame g;
    g.StartRun();
    g.PauseRun();
    ASSERT_TRUE(testing_support::Press(g.sim, "PauseCanvas", "RePlayButton"));
    // The ball is due at 0.5 + 0.55 = 1.05 s, so it is looked for at 1.0 s, when there must be
    // none, and at 1.1 s.
    g.Seconds(1.0);
    EXPECT_EQ(g.Balls(), 0);
    g.Seconds(0.1);
    EXPECT_EQ(g.Balls(), 1);
}

TEST(PauseScreen, AwayAndPausedAgainWithinTheSecondAfterResumeNeverLeavesTheGameStoppedWithoutAMenu) {
    // The pause screen is still closing for a second after Resume: opened again then, it would
    // switch itself off anyway and leave game time stopped with nothing to resume from.
    ScreensGame g;
    g.StartRun();
    // Both rounds use the same game, so each must end with the run going again; the ASSERT at the
    // end of the loop stops the test if the first did not.
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "sent to the background" : "the pause button");
        g.PauseRun();
        ASSERT_TRUE(testing_support::Press(g.sim, "PauseCanvas", "ResumeButton"));
        g.Seconds(0.3);
        if (background) {
            g.sim.SendToBackground();
            g.sim.Step(1);
            g.sim.BringToForeground();
        } else {
            // The result is left unchecked on purpose: the button may refuse the press or pause
            // again. Either is fine as long as the check below holds.
            testing_support::Press(g.sim, "InGameCanvas", "PauseButton");
        }
        // Longer than the second the pause screen takes to close, so a screen that was going to
        // switch itself off has done so by now.
        g.Seconds(1.2);
        bool menuUp = g.screens.PauseCanvas->IsOpen();
        EXPECT_TRUE(g.TimeScale() == 1 || menuUp) << "stopped, and no pause screen to resume from";
        if (menuUp) {
            ASSERT_TRUE(testing_support::Press(g.sim, "PauseCanvas", "ResumeButton"));
        }
        g.Seconds(1.2);
        ASSERT_EQ(g.TimeScale(), 1);
    }
}

TEST(OptionsScreen, TheSoundPairChangesOnlyWhenTheOtherChoiceIsPressed) {
    struct Case {
        bool mutedBefore;
        const char* press;
        bool mutedAfter;
        bool clickHeard;
    };
    // All four pairs of state and button. The click is heard exactly when sound is on after the
    // press: SoundsOffButton is silent even if sound was on, so muting must take effect before the
    // click is played, and SoundsOnButton is heard even if sound was off.
    for (auto [mutedBefore, press, mutedAfter, clickHeard] :
         {Case{false, "SoundsOnButton", false, true}, {false, "SoundsOffButton", true, false},
          {true, "SoundsOnButton", false, true}, {true, "SoundsOffButton", true, false}}) {
        SCOPED_TRACE(testing::Message() << press << (mutedBefore ? " while muted" : " while sound is on"));
        ScreensGame g;
        // Set before the screen opens, so the first two colour checks show that opening reads the
        // stored state, not a default.
        g.Game().soundManager->SetIsMute(mutedBefore);
        g.OpenOptions();
        EXPECT_EQ(g.Green("SoundsOffButton"), mutedBefore);
        EXPECT_EQ(g.Green("SoundsOnButton"), !mutedBefore);
        int clicks = g.Clicks();
        ASSERT_TRUE(testing_support::Press(g.sim, "OptionsCanvas", press));
        EXPECT_EQ(g.Game().soundManager->isMute(), mutedAfter);
        EXPECT_EQ(g.Green("SoundsOffButton"), mutedAfter);
        EXPECT_EQ(g.Green("SoundsOnButton"), !mutedAfter);
        EXPECT_EQ(g.Clicks() - clicks, clickHeard ? 1 : 0);
    }
}

TEST(OptionsScreen, TheTutorialPairIsStoredForTheNextRun) {
    ScreensGame g;
    g.OpenOptions();
    EXPECT_TRUE(g.Green("TutorialOffButton")) << "off on a fresh install";
    ASSERT_TRUE(testing_support::Press(g.sim, "OptionsCanvas", "TutorialOnButton"));
    EXPECT_TRUE(g.Game().IsTutorial());
    EXPECT_TRUE(g.Green("TutorialOnButton"));
    EXPECT_FALSE(g.Green("TutorialOffButton"));
    ASSERT_TRUE(testing_support::Press(g.sim, "OptionsCanvas", "TutorialOffButton"));
    EXPECT_FALSE(g.Game().IsTutorial());
    // Switched on again so that the value left behind differs from a fresh install's; otherwise
    // the check after shutdown could not tell a stored choice from the default.
    ASSERT_TRUE(testing_support::Press(g.sim, "OptionsCanvas", "TutorialOnButton"));
    g.sim.Shutdown();
    EXPECT_EQ(g.sim.Store().GetText("IsTutorial").value_or(""), "True") << "kept in the settings";
}

TEST(OptionsScreen, OkClosesItAndGivesTheHomeScreenItsTapsBack) {
    ScreensGame g;
    g.OpenOptions();
    auto& home = *g.screens.HomeCanvas;
    ASSERT_FALSE(home.ReceivesInput());
    int clicks = g.Clicks();
    ASSERT_TRUE(testing_support::Press(g.sim, "OptionsCanvas", "OKButton"));
    EXPECT_EQ(g.Clicks(), clicks + 1);
    // The dark panel is told to fade out at the press itself, while the screen object is switched
    // off only once the closing is over, about a second later.
    EXPECT_EQ(g.screens.OptionsCanvas->darkPanelFade->alphaTarget, 0);
    g.Seconds(1.05);
    EXPECT_FALSE(g.screens.OptionsCanvas->Object().ActiveSelf());
    EXPECT_TRUE(home.ReceivesInput());
    EXPECT_EQ(g.Balls(), 0) << "a run starts only from the forced options";
}

TEST(OptionsScreen, ClosingTheForcedOptionsStartsARun) {
    ScreensGame g;
    g.sim.RunFor(0.8);
    // Called directly, as no button here leads to the forced form. It differs from Show in that
    // closing it starts a run, which is why one ball is expected below and none in the test above.
    g.screens.OptionsCanvas->ForceShow();
    EXPECT_TRUE(g.screens.OptionsCanvas->IsForceShow());
    g.sim.RunFor(0.3);
    ASSERT_TRUE(testing_support::Press(g.sim, "OptionsCanvas", "OKButton"));
    g.Seconds(0.6);
    EXPECT_EQ(g.Balls(), 1);
    g.screens.OptionsCanvas->Show();
    EXPECT_FALSE(g.screens.OptionsCanvas->IsForceShow()) << "an ordinary Show clears the mark";
}

// The back key, pressed at the given gaps of game time; `paused` stops game time after the
// first press for 3 s of frames, which must not run the 2 s out.
TEST(BackKey, PressedTwiceWithinTwoSecondsOfGameTimeQuits) {
    struct Case {
        const char* name;
        std::vector<double> gaps;  // seconds before each press after the first
        bool pausedBetween;
        bool quits;
        int toasts;
    };
    // A press that comes too late counts as a first press again, so the 2.1 s case shows two
    // toasts and does not quit. The press that quits shows none, which leaves one toast in the 1.5
    // s case.
    const Case cases[] = {
        {"once", {}, false, false, 1},
        {"twice within 2 s", {1.5}, false, true, 1},
        {"again after 2 s", {2.1}, false, false, 2},
        {"twice with a pause between", {0.5}, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreensGame g;
        auto& popups = *g.Engine().GetSystem<platform::ScriptedPopups>();
        // The run must be going before the first press, since the pause button works only during a
        // run; the pause itself comes after that press, so the waiting time is what gets stopped.
        if (c.pausedBetween) g.StartRun();
        g.sim.PressBack();
        g.sim.Step(2);
        if (c.pausedBetween) g.PauseRun();
        for (double gap : c.gaps) {
            g.sim.RunFor(gap);
            // With the pause, 0.5 + 3 s of frames go by between the presses, well over the limit,
            // but game time stands still, so the second press must still quit.
            if (c.pausedBetween) g.sim.RunFor(3);
            g.sim.PressBack();
            g.sim.Step(2);
        }
        EXPECT_EQ(g.Engine().QuitRequested(), c.quits);
        ASSERT_EQ(static_cast<int>(popups.toasts.size()), c.toasts);
        for (auto& toast : popups.toasts) EXPECT_EQ(toast.text, "Press again to quit");
    }
}

}  // namespace
