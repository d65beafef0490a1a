// The home screen as a player meets it: the best score, the one- and two-button layouts, the
// buttons to the other screens and services, the highlights, and play.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/UI.h"
#include "game/player/PlayerManager.h"
#include "game/screens/Screens.h"
#include "game/services/AdmobManager.h"
#include "game/services/SoundManager.h"
#include "game/services/StatsManager.h"
#include "platform/ads/ScriptedAds.h"
#include "platform/url/ScriptedUrlOpener.h"
#include "support/HeadlessGame.h"

namespace {

using testing_support::FindOnScreen;
using testing_support::Press;
using testing_support::Visible;
using Kind = platform::AdsRequest::Kind;

// Runs the home screen headlessly with scripted ads. A test sets the saved statistics and, where
// needed, loads a video, then brings the screen back with ComeBack, since the layout is chosen in
// the course of a showing and not when a video arrives. Presses go through the simulated screen,
// and results are read from button visibility, from the number of balls in the scene and from the
// click sounds played. Game time is stepped by hand, so delays can be bracketed closely on both
// sides.
struct HomeGame : testing_support::HeadlessGame {
    engine::GameObject* On(const char* name) { return FindOnScreen(sim, "HomeCanvas", name); }
    bool Shows(const char* name) { return Visible(On(name)); }
    // The namespace is spelled out because this member hides the free function of the same name; a
    // bare call would look only at the member.
    bool Press(const char* name) { return testing_support::Press(sim, "HomeCanvas", name); }
    // Long enough for the buttons to have popped in after a Show.
    void Settle() { sim.RunFor(0.8); }
    // The home screen comes back, as at the end of a cancelled or finished run.
    void ComeBack() {
        home.Show();
        Settle();
    }
    // A rewarded video is loaded and ready to play.
    void LoadVideo() {
        // The ad service's start-up is finished at most once per game, and only if it was
        // requested. The flag lets a test load a second video without finishing the start-up
        // again.
        if (ads.Count(Kind::StartUp) && !startedUp) {
            ads.FinishStartUp();
            sim.Step(1);
            startedUp = true;
        }
        // Completes the latest load request, then steps a frame so the ad manager hears of it
        // before availability is checked.
        ads.FinishLoading(ads.Last(Kind::LoadRewardedVideo));
        sim.Step(1);
        ASSERT_TRUE(Game().admobManager->IsIncentivizedAdAvailable());
    }
    // A counted game and a loaded video: the home screen comes back with play beside earn.
    void ComeBackWithTwoButtons() {
        // The count and the video both have to be in place before ComeBack, because a change made
        // after the buttons are laid out does not alter them.
        stats.SetGamesPlayedCount(1);
        LoadVideo();
        ComeBack();
        ASSERT_TRUE(TwoButtons());
    }
    // Not simply the opposite of OneButton: before the play buttons appear, both are false. Tests
    // of the layout therefore check the two together.
    bool TwoButtons() { return !Shows("PlayButton") && Shows("PlayButton2") && Shows("EarnButton"); }
    bool OneButton() { return Shows("PlayButton") && !Shows("PlayButton2") && !Shows("EarnButton"); }
    // A ball is counted by its PlayerManager, so 0 means no run has started and 2 would mean one
    // was started twice.
    int Balls() { return static_cast<int>(sim.GetScene().FindObjectsOfType<flonkit::PlayerManager>().size()); }
    // Adds up the one-shot sounds over all audio sources of the sound manager. The total runs on
    // from launch, so tests compare it with a count taken just before a press.
    int Clicks() {
        int n = 0;
        for (auto* s : Game().soundManager->Object().GetComponents<engine::AudioSource>()) n += s->OneShotCount();
        return n;
    }

    // These initialisers call into the base, which is already constructed by then, so the game and
    // the engine exist.
    flonkit::HomeCanvas& home = *Game().canvasManager->HomeCanvas;
    flonkit::StatsManager& stats = *Game().statsManager;
    platform::ScriptedAds& ads = *Engine().GetSystem<platform::ScriptedAds>();
    bool startedUp = false;
};

TEST(HomeScreen, ShowsTheBestScoreOnlyOnceThereIsOne) {
    struct Case {
        int best;
        const char* label;
    };
    // A best score of 0 leaves the label empty instead of showing "Best: 0".
    for (auto [best, label] : {Case{0, ""}, {7, "Best: 7"}, {1234, "Best: 1234"}}) {
        SCOPED_TRACE(best);
        HomeGame g;
        g.stats.SetHighScore(best);
        g.ComeBack();
        EXPECT_EQ(g.On("HighScoreText")->RequireComponent<engine::UiText>().Text(), label);
    }
}

TEST(HomeScreen, PlayAndEarnSitSideBySideOnlyWithAVideoAndACountedGame) {
    struct Case {
        int gamesPlayed;
        bool video;
        bool twoButtons;
    };
    // Two buttons need both conditions. A video with a count of -1 or 0 is not enough, nor is a
    // count of 1 without a video; 1 with a video is the smallest case that passes.
    for (auto [gamesPlayed, video, twoButtons] :
         {Case{-1, false, false}, {-1, true, false}, {0, true, false}, {1, false, false}, {1, true, true}, {9, true, true}}) {
        SCOPED_TRACE(testing::Message() << "games played " << gamesPlayed << (video ? ", a video loaded" : ", no video"));
        HomeGame g;
        g.stats.SetGamesPlayedCount(gamesPlayed);
        if (video) g.LoadVideo();
        g.ComeBack();
        // Both layouts are asserted, so a screen showing no play button, or all three, fails too.
        EXPECT_EQ(g.TwoButtons(), twoButtons);
        EXPECT_EQ(g.OneButton(), !twoButtons);
    }
}

TEST(HomeScreen, ThePlayButtonsPopInFromNothingHalfASecondAfterShow) {
    HomeGame g;
    g.ComeBackWithTwoButtons();
    // The buttons stand at full size from the first showing, so the zero scale checked next must
    // come from this Show putting them back.
    g.home.Show();  // again, over the open screen
    for (const char* name : {"PlayButton", "PlayButton2", "EarnButton"})
        EXPECT_EQ(g.On(name)->GetTransform().LocalScale().x, 0) << name;
    // The two waits bracket the step half a second after Show: at 0.45 s nothing is visible, at
    // 0.53 s the button is there but still small, and 0.4 s later it has reached exactly 1.
    g.sim.RunFor(0.45);
    EXPECT_FALSE(g.Shows("PlayButton2")) << "no play button before the panel's step";
    g.sim.RunFor(0.08);
    ASSERT_TRUE(g.Shows("PlayButton2"));
    float early = g.On("PlayButton2")->GetTransform().LocalScale().x;
    EXPECT_LT(early, 1) << "still growing from 0";
    g.sim.RunFor(0.4);
    EXPECT_EQ(g.On("PlayButton2")->GetTransform().LocalScale().x, 1);
    EXPECT_EQ(g.On("EarnButton")->GetTransform().LocalScale().x, 1);
}

// Guards against the layout changing under the player's finger: after earn is pressed, play stands
// alone until Show runs again, even when another video is ready.
TEST(HomeScreen, EarningKeepsTheSinglePlayButtonUntilTheNextShow) {
    HomeGame g;
    g.ComeBackWithTwoButtons();
    ASSERT_TRUE(g.Press("EarnButton"));
    EXPECT_EQ(g.ads.Count(Kind::ShowRewardedVideo), 1) << "the video for gems plays";
    g.Settle();
    EXPECT_TRUE(g.OneButton());
    // The video ends and the next one loads while the home screen is still up.
    platform::AdHandle video = g.ads.Last(Kind::ShowRewardedVideo);
    g.ads.Open(video);
    g.ads.WatchToEnd(video);
    g.sim.RunFor(10.5);
    // Start-up was finished during the first load, so this call only completes the newest load
    // request and confirms that a video is available.
    g.LoadVideo();
    g.Settle();
    EXPECT_TRUE(g.OneButton()) << "another video does not bring the earn button back by itself";
    g.ComeBack();
    EXPECT_TRUE(g.TwoButtons());
}

TEST(HomeScreen, TheOptionsButtonCountsAFreshInstallAsNoGamesPlayed) {
    struct Case {
        int before, after;
    };
    // Only -1, the count of a fresh install, is changed, to 0. Counts from 0 up must come through
    // the press untouched.
    for (auto [before, after] : {Case{-1, 0}, {0, 0}, {4, 4}}) {
        SCOPED_TRACE(before);
        HomeGame g;
        g.stats.SetGamesPlayedCount(before);
        g.Settle();
        ASSERT_TRUE(g.Press("OptionsButton"));
        EXPECT_EQ(g.stats.GamesPlayedCount(), after);
        g.Settle();
        EXPECT_TRUE(Visible(FindOnScreen(g.sim, "OptionsCanvas", "OKButton"))) << "the options screen opens";
        EXPECT_FALSE(g.home.ReceivesInput()) << "and covers the home screen";
    }
}

TEST(HomeScreen, EachButtonReachesWhatItNames) {
    HomeGame g;
    g.Settle();
    // The scripted opener records the requested addresses and nothing leaves the test, so the
    // exact store link can be compared.
    auto& urls = *g.Engine().GetSystem<platform::ScriptedUrlOpener>();
    ASSERT_TRUE(g.Press("RateButton"));
    ASSERT_EQ(urls.requested.size(), 1u);
    EXPECT_EQ(urls.requested[0], "market://details?id=" + g.Game().GAME_IDENTIFIER);

    auto& sound = *g.Game().soundManager;
    auto& icon = g.On("SoundButton")->FindChild("Icon")->RequireComponent<engine::UiImage>();
    // A copy of the sprite from before the press, so that the second press can be shown to restore
    // the same icon and not just change it again.
    engine::TextureRef soundOn = icon.sprite;
    ASSERT_TRUE(g.Press("SoundButton"));
    EXPECT_TRUE(sound.isMute());
    EXPECT_NE(icon.sprite, soundOn) << "the icon shows sound off";
    ASSERT_TRUE(g.Press("SoundButton"));
    EXPECT_FALSE(sound.isMute());
    EXPECT_EQ(icon.sprite, soundOn);

    int clicks = g.Clicks();
    ASSERT_TRUE(g.Press("ShopButton"));
    EXPECT_EQ(g.Clicks(), clicks + 1) << "one click, the shop's own as it opens its tab";
    g.Settle();
    EXPECT_TRUE(g.Game().canvasManager->ShopCanvas->IsOpen());
    EXPECT_TRUE(g.home.Object().ActiveSelf()) << "the shop opens over the home screen";
}

TEST(HomeScreen, AtFirstLaunchTheGiftButtonIsUnlitAndMoreGamesStaysHidden) {
    HomeGame g;
    // Long enough for the screen to settle, yet well short of the 15 s until the first gift, so
    // the light must still be off.
    g.sim.RunFor(3);
    EXPECT_TRUE(g.Shows("GiftButton"));
    EXPECT_FALSE(g.home.giftButton->FindChild("PFX_StageLight")->ActiveSelf()) << "the first gift is 15 s away";
    EXPECT_FALSE(g.Shows("MoreGamesButton"));
    EXPECT_FALSE(g.On("MoreGamesHolder")->ActiveSelf());
}

TEST(HomeScreen, AnyClickTurnsEveryHighlightOffDuplicatesIncluded) {
    for (const char* button : {"SoundButton", "RateButton", "OptionsButton", "LeaderBoardButton", "AchievementsButton",
                               "ShopButton", "PlayButton"}) {
        SCOPED_TRACE(button);
        HomeGame g;
        flonkit::GiftCanvas& gift = *g.Game().canvasManager->GiftCanvas;
        // No gift has been given, so the wait is 15 s and a date one hour back makes the gift
        // ready by the device clock, which is the one the button follows.
        gift.SetLastGivenGiftDate(g.Engine().GetClock().UtcNow() - std::chrono::hours{1});
        // A second Show follows in ComeBack with no closing between them. Each one adds the lit
        // button to ShiningButtons, so the list holds the same button twice.
        g.home.Show();
        g.ComeBack();
        engine::GameObject* light = g.home.giftButton->FindChild("PFX_StageLight");
        ASSERT_EQ(g.home.ShiningButtons.size(), 2u) << "lit at each of the two Shows";
        EXPECT_TRUE(light->ActiveSelf());
        ASSERT_TRUE(g.Press(button));
        // Clearing just one of the two entries would leave the list non-empty, so the click has to
        // empty it as well as put the light out.
        EXPECT_TRUE(g.home.ShiningButtons.empty());
        EXPECT_FALSE(light->ActiveSelf());
    }
}

TEST(HomeScreen, PlayClosesTheScreenAndTheRunStartsAfterTheDelay) {
    HomeGame g;
    g.Settle();
    int clicks = g.Clicks();
    ASSERT_TRUE(g.Press("PlayButton"));
    EXPECT_EQ(g.Clicks(), clicks + 1);
    EXPECT_FALSE(g.home.titleParticles->IsPlaying());
    EXPECT_EQ(g.home.titleParticles->ParticleCount(), 0u);
    EXPECT_EQ(g.home.darkPanelFade->alphaTarget, 0) << "the panel fades out";
    // The delay is bracketed: no ball 0.45 s after the press, one ball at 0.57 s. The screen is
    // still active then and has switched off by 1.07 s.
    g.sim.RunFor(0.45);
    EXPECT_EQ(g.Balls(), 0);
    g.sim.RunFor(0.12);
    EXPECT_EQ(g.Balls(), 1);
    EXPECT_TRUE(g.home.Object().ActiveSelf()) << "still closing";
    g.sim.RunFor(0.5);
    EXPECT_FALSE(g.home.Object().ActiveSelf());
}

TEST(HomeScreen, PlayPressedTwiceStartsOneBall) {
    for (const char* play : {"PlayButton", "PlayButton2"}) {
        SCOPED_TRACE(play);
        HomeGame g;
        if (std::string(play) == "PlayButton2") {
            g.ComeBackWithTwoButtons();
        } else {
            g.Settle();
        }
        // Looked up once, before the first click, so that the second lands on the same spot even
        // though the screen has begun to close.
        engine::Vector2 at = testing_support::CentreOf(g.sim, *g.On(play));
        testing_support::Click(g.sim, at);
        testing_support::Click(g.sim, at);
        // Runs past both the start delay and the closing, so a second ball from the second click
        // would have appeared by now.
        g.sim.RunFor(1.5);
        EXPECT_EQ(g.Balls(), 1);
        EXPECT_TRUE(g.Game().play);
    }
}

// The options screen opened in its forced mode and closed at once presses play for the player
// before the home screen has finished opening: what Show set going still happens.
TEST(HomeScreen, PlayWithinHalfASecondOfShowLeavesShowsStepsInPlace) {
    HomeGame g;
    // The fixture runs no time of its own, so this is taken right after launch, when the home
    // screen has just been shown.
    double shown = g.Engine().GetTime().GameTime();
    auto& options = *g.Game().canvasManager->OptionsCanvas;
    options.ForceShow();
    g.sim.RunFor(0.15);  // its OK button pops in
    int clicks = g.Clicks();
    ASSERT_TRUE(Press(g.sim, "OptionsCanvas", "OKButton"));
    double clicked = g.Engine().GetTime().GameTime();
    // Makes sure the click falls well before the half-second step. A later click would make the
    // checks below pass without testing the overlap.
    ASSERT_LT(clicked - shown, 0.3);
    EXPECT_EQ(g.Clicks(), clicks + 1) << "play's click only: closing the forced options plays none";
    EXPECT_EQ(g.home.showTime, -100);
    // Runs up to a fixed game time instead of for a length of time, so that the rounding of one
    // wait to whole frames does not add to the next.
    auto until = [&](double t) { g.sim.RunFor(t - g.Engine().GetTime().GameTime()); };
    until(shown + 0.45);
    EXPECT_FALSE(g.home.ReceivesInput());
    until(shown + 0.53);
    EXPECT_TRUE(g.home.ReceivesInput()) << "Open still runs 0.5 s after Show";
    EXPECT_TRUE(g.On("PlayButton")->ActiveSelf()) << "the buttons are still laid out at 0.51 s";
    EXPECT_EQ(g.home.darkPanelFade->alphaTarget, 1) << "and the panel still starts fading in";
    // Two timelines overlap here: the opening steps are counted from shown, while the start of the
    // run and the switching off are counted from the click.
    until(clicked + 0.6);
    EXPECT_EQ(g.Balls(), 1);
    until(clicked + 0.97);
    EXPECT_TRUE(g.home.Object().ActiveSelf());
    until(clicked + 1.05);
    EXPECT_FALSE(g.home.Object().ActiveSelf()) << "the screen switches off 1 s after the click";
}

}  // namespace

namespace {

// Layout is run first so that the rectangle reflects the buttons as they now stand, not an earlier
// arrangement.
engine::UiBounds RectOf(HomeGame& g, const char* name) {
    g.Engine().SystemOf<engine::UiSystem>().Layout();
    return g.On(name)->RequireComponent<engine::UiRect>().PixelRect();
}

// The best score sits between the title and the play buttons: neither covers it, in either layout.
TEST(HomeScreen, TheBestScoreStaysClearOfThePlayButtonsInBothLayouts) {
    for (bool two : {false, true}) {
        SCOPED_TRACE(two ? "play beside earn" : "play alone");
        HomeGame g;
        // A score is needed because at 0 the label is empty and would have nothing to overlap. It
        // is set before the showing that writes the label.
        g.stats.SetHighScore(1234);
        if (two) {
            g.ComeBackWithTwoButtons();
        } else {
            g.ComeBack();
        }
        engine::UiBounds best = RectOf(g, "HighScoreText");
        for (const char* other : {"PlayButton", "PlayButton2", "EarnButton", "Title"}) {
            // Buttons of the other layout are hidden and may share the space, so only what the
            // player can see is compared.
            if (!g.Shows(other)) continue;
            EXPECT_FALSE(best.Overlaps(RectOf(g, other))) << other;
        }
    }
}

}  // namespace
