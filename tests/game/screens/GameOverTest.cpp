// The game-over screen as a player meets it: a run ends in the water, the screen comes up a
// second later, and the player reads it and presses its buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/ui/UI.h"
#include "game/core/GameManager.h"
#include "game/course/GemManager.h"
#include "game/player/PlayerManager.h"
#include "game/screens/CanvasManager.h"
#include "game/screens/GameOverCanvas.h"
#include "game/screens/HomeCanvas.h"
#include "game/services/AdmobManager.h"
#include "game/services/SoundManager.h"
#include "game/services/StatsManager.h"
#include "platform/ads/ScriptedAds.h"
#include "platform/notifications/ScriptedNotifications.h"
#include "platform/share/ScriptedShare.h"
#include "support/HeadlessGame.h"
#include "support/Screens.h"

using testing_support::CentreOf;
using testing_support::FindOnScreen;
using testing_support::Press;
using testing_support::Visible;
using Kind = platform::AdsRequest::Kind;

namespace {

constexpr const char* kScreen = "GameOverCanvas";
constexpr const char* kButtons[] = {"HomeButton", "ReplayButton", "ExtraLifeButton", "ShareButton"};

struct GameOverGame : testing_support::HeadlessGame {
    GameOverGame()
        : ads(*Engine().GetSystem<platform::ScriptedAds>()),
          share(dynamic_cast<platform::ScriptedShare&>(*Engine().GetSystem<platform::NativeShare>())),
          notes(dynamic_cast<platform::ScriptedNotifications&>(*Engine().GetSystem<platform::Notifications>())),
          stats(*Game().statsManager) {}

    // Plays a run to its end and returns in the frame the game-over screen comes up.
    void FinishRunWithScore(float score) {
        Game().canvasManager->HomeCanvas->HideNow();  // gone, as it goes when play is pressed
        StartRun();
        DieWithScore(score);
    }
    // The ball jumps once and falls into the water; while it dies the run's score is made
    // `score`; then the second until the game-over screen is up.
    void DieWithScore(float score) {
        Tap();
        for (int i = 0; i < 200 && Game().play; ++i) Seconds(0.05);
        ASSERT_FALSE(Game().play) << "the ball never fell";
        Game().SetScore(score);
        for (int i = 0; i < 200 && !Screen().Object().ActiveSelf(); ++i) sim.Step(1);
        ASSERT_TRUE(Screen().IsOpen());
    }
    // The ads service up with a rewarded video loaded.
    void LoadVideo() {
        ads.FinishStartUp();
        sim.Step(1);
        ads.FinishLoading(ads.Last(Kind::LoadRewardedVideo));
        sim.Step(1);
        ASSERT_TRUE(Game().admobManager->IsIncentivizedAdAvailable());
    }

    flonkit::GameOverCanvas& Screen() { return *Game().canvasManager->GameOverCanvas; }
    engine::GameObject* On(const char* name) { return FindOnScreen(sim, kScreen, name); }
    std::string Text(const char* name) { return On(name)->RequireComponent<engine::UiText>().text; }
    // The medal on the card: "Gold", "Silver", "Bronze" or "" for none.
    std::string VisibleMedal() {
        std::string shown;
        for (const char* medal : {"Gold", "Silver", "Bronze"})
            if (Visible(On(("Medal" + std::string(medal)).c_str()))) shown += medal;
        return shown;
    }
    bool ReviveOffered() { return On("ExtraLifeButton")->RequireComponent<engine::UiButton>().IsInteractable(); }
    bool Confetti() { return On("Konfeti")->RequireComponent<engine::UiParticles>().ParticleCount() > 0; }
    int Balls() { return static_cast<int>(Engine().GetScene().FindObjectsOfType<flonkit::PlayerManager>().size()); }
    int ReminderRefreshes() {
        int n = 0;
        for (auto& r : notes.requests) n += r.kind == platform::ScriptedNotifications::Request::Kind::CancelAll;
        return n;
    }
    // From now on only the sound `name` makes a noise, one long enough to be still sounding
    // when the test asks; Heard() counts its plays since.
    void ListenFor(const char* name) {
        flonkit::SoundManager& sm = *Game().soundManager;
        for (const char* other : {"butonClick", "buy", "gameOver", "highScore", "itemCollected", "jump", "scream",
                                  "splashWater", "wave", "teleport", "explosion", "hoopHit", "basket", "electroShock"})
            sm.SetClipByName(other, nullptr);
        sm.SetClipByName(name, engine::AudioClip::FromFloat(name, std::vector<float>(48000 * 20, 0.0f), 1, 48000));
        for (auto* s : sm.Object().GetComponents<engine::AudioSource>()) s->StopOneShots();  // what sounds already
    }
    int Heard() {
        int n = 0;
        for (auto* s : Game().soundManager->Object().GetComponents<engine::AudioSource>()) n += s->OneShotCount();
        return n;
    }

    platform::ScriptedAds& ads;
    platform::ScriptedShare& share;
    platform::ScriptedNotifications& notes;
    flonkit::StatsManager& stats;
};

}  // namespace

TEST(GameOverMedals, ShowsTheHighestMedalReached) {
    struct Case {
        float score;
        const char* medal;
    };
    for (auto [score, medal] : {Case{24, ""}, {25, "Bronze"}, {49, "Bronze"}, {50, "Silver"}, {99, "Silver"},
                                {100, "Gold"}, {24.9f, ""}, {99.9f, "Silver"}}) {
        SCOPED_TRACE(score);
        GameOverGame g;
        g.FinishRunWithScore(score);
        EXPECT_EQ(g.VisibleMedal(), medal);
    }
}

// What the card says and plays against the best so far: the badge for a new record (by the
// whole score), confetti and the fanfare for a record or 25 and more, the best label already
// counting this run, and the reminders renewed only for a record.
TEST(GameOverRecord, BadgeConfettiFanfareAndBestLabel) {
    struct Case {
        const char* what;
        int best;
        float score;
        bool record, celebrated;
        const char* scoreLabel;
        const char* bestLabel;
    };
    for (const Case& c : {
             Case{"beaten", 10, 15, true, true, "15", "Best: 15"},
             Case{"equalled", 10, 10, false, false, "10", "Best: 10"},
             Case{"equalled at a medal", 30, 30, false, true, "30", "Best: 30"},
             Case{"beaten by a fraction only", 3, 3.7f, false, false, "3", "Best: 3"},
             Case{"below", 40, 12, false, false, "12", "Best: 40"},
             Case{"nothing scored", 7, 0, false, false, "0", "Best: 7"},
         }) {
        SCOPED_TRACE(c.what);
        GameOverGame g;
        g.stats.SetHighScore(c.best);
        g.ListenFor("highScore");
        int refreshes = g.ReminderRefreshes();
        g.FinishRunWithScore(c.score);
        EXPECT_EQ(Visible(g.On("NewRecord")), c.record);
        EXPECT_EQ(g.Confetti(), c.celebrated);
        EXPECT_EQ(g.Heard(), c.celebrated ? 1 : 0);
        EXPECT_EQ(g.Text("ScoreText"), c.scoreLabel);
        EXPECT_EQ(g.Text("BestScoreText"), c.bestLabel);
        EXPECT_EQ(g.ReminderRefreshes() - refreshes, c.record ? 1 : 0);
    }
}

TEST(GameOverRecord, AFreshInstallsFirstRunIsARecordButOffersNoExtraLife) {
    GameOverGame g;
    g.LoadVideo();
    g.Game().gemManager->SetGemCount(12);
    g.ListenFor("highScore");
    ASSERT_EQ(g.stats.GamesPlayedCount(), -1);
    g.FinishRunWithScore(3);
    EXPECT_TRUE(Visible(g.On("NewRecord")));
    EXPECT_TRUE(g.Confetti());
    EXPECT_EQ(g.Heard(), 1);
    EXPECT_EQ(g.Text("BestScoreText"), "Best: 3");
    EXPECT_EQ(g.Text("CurrencyText"), "Gems: 12");
    EXPECT_EQ(g.stats.GamesPlayedCount(), 0);
    EXPECT_EQ(g.stats.HighScore(), 3);
    EXPECT_FALSE(g.ReviveOffered()) << "the first game counted only brings the count to 0";
}

TEST(GameOverRevive, OfferedOnlyForAPlayedBeforeScoringFirstLifeWithAVideo) {
    struct Case {
        const char* what;
        int played;
        float score;
        bool video, offered;
    };
    for (const Case& c : {
             Case{"all met", 0, 5, true, true},
             Case{"a fresh install", -1, 5, true, false},
             Case{"nothing scored", 4, 0, true, false},
             Case{"less than a point", 4, 0.5f, true, false},
             Case{"no video loaded", 4, 5, false, false},
         }) {
        SCOPED_TRACE(c.what);
        GameOverGame g;
        g.stats.SetGamesPlayedCount(c.played);
        if (c.video) g.LoadVideo();
        g.FinishRunWithScore(c.score);
        g.Seconds(0.6);
        EXPECT_EQ(g.stats.GamesPlayedCount(), c.played + 1);
        EXPECT_EQ(g.ReviveOffered(), c.offered);
    }
}

TEST(GameOverRevive, AnExtraLifeGoesOnWithTheScoreAndIsNeverOfferedAgain) {
    GameOverGame g;
    g.stats.SetGamesPlayedCount(2);
    g.LoadVideo();
    g.FinishRunWithScore(6);
    g.Seconds(0.6);
    ASSERT_TRUE(g.ReviveOffered());
    ASSERT_EQ(g.stats.GamesPlayedCount(), 3);
    EXPECT_TRUE(Press(g.sim, kScreen, "ExtraLifeButton"));
    EXPECT_TRUE(Press(g.sim, kScreen, "ExtraLifeButton")) << "the screen stays open while the video plays";
    EXPECT_EQ(g.ads.Count(Kind::ShowRewardedVideo), 1) << "one video however often it is pressed";
    platform::AdHandle video = g.ads.Last(Kind::ShowRewardedVideo);
    g.ads.Open(video);
    g.ads.WatchToEnd(video);
    g.Seconds(1.1);
    ASSERT_NE(g.Ball(), nullptr);
    EXPECT_FALSE(g.Screen().Object().ActiveSelf());
    EXPECT_EQ(g.Game().Score(), 6);

    // A new video has loaded by the time the revived ball falls too.
    g.Seconds(10.5);
    g.ads.FinishLoading(g.ads.Last(Kind::LoadRewardedVideo));
    g.sim.Step(1);
    ASSERT_TRUE(g.Game().admobManager->IsIncentivizedAdAvailable());
    g.DieWithScore(9);
    g.Seconds(0.6);
    EXPECT_FALSE(g.ReviveOffered());
    EXPECT_EQ(g.stats.GamesPlayedCount(), 3) << "the revived run was counted already";
}

// Right after the screen opens (and for longer when an advert came up with it) the buttons
// are dead: a click does nothing at all, not even the click sound. Once the lock has run out
// the same button works.
TEST(GameOverButtons, IgnoreClicksWhileLocked) {
    struct Case {
        bool interstitial;
        double lock;
    };
    for (auto [interstitial, lock] : {Case{false, 0.5}, Case{true, 2.0}}) {
        for (const char* button : kButtons) {
            SCOPED_TRACE(std::string(button) + (interstitial ? " after an interstitial" : ""));
            GameOverGame g;
            g.stats.SetGamesPlayedCount(3);
            g.LoadVideo();
            if (interstitial) {
                g.ads.FinishLoading(g.ads.Last(Kind::LoadInterstitial));
                g.sim.GetClock().Set(engine::SimulationConfig{}.startUtc + std::chrono::seconds(50));
            }
            g.FinishRunWithScore(8);
            ASSERT_EQ(g.ads.Count(Kind::ShowInterstitial), interstitial ? 1 : 0);
            ASSERT_TRUE(g.ReviveOffered());
            g.ListenFor("butonClick");
            g.Seconds(lock - 0.15);
            Press(g.sim, kScreen, button);
            g.Seconds(1.2);
            EXPECT_EQ(g.Heard(), 0);
            EXPECT_TRUE(g.Screen().IsOpen());
            EXPECT_FALSE(g.Game().canvasManager->HomeCanvas->IsOpen());
            EXPECT_EQ(g.Balls(), 0);
            EXPECT_EQ(g.ads.Count(Kind::ShowRewardedVideo), 0);
            EXPECT_TRUE(g.share.requests.empty());
            if (!interstitial) {
                Press(g.sim, kScreen, button);
                EXPECT_EQ(g.Heard(), 1) << "unlocked";
            }
        }
    }
}

// The closing screen takes no second click: a double click on replay starts one run, on home
// opens home once; either way the screen is gone a second later with its panel and confetti.
TEST(GameOverButtons, ADoubleClickActsOnce) {
    struct Case {
        const char* button;
        int balls;
        bool home;
    };
    for (auto [button, balls, home] : {Case{"ReplayButton", 1, false}, Case{"HomeButton", 0, true}}) {
        SCOPED_TRACE(button);
        GameOverGame g;
        g.FinishRunWithScore(30);
        g.Seconds(0.6);
        engine::UiParticles& confetti = g.On("Konfeti")->RequireComponent<engine::UiParticles>();
        ASSERT_TRUE(confetti.IsPlaying());
        g.ListenFor("butonClick");
        engine::Vector2 at = CentreOf(g.sim, *g.On(button));
        for (int click = 0; click < 2; ++click) {
            g.sim.PressPointer(at);
            g.sim.Step(1);
            g.sim.ReleasePointer(at);
            g.sim.Step(1);
        }
        EXPECT_EQ(g.Heard(), 1);
        EXPECT_FALSE(confetti.IsPlaying());
        g.Seconds(0.6);
        EXPECT_EQ(g.On("DarkPanel")->RequireComponent<engine::UiGroup>().alpha, 0) << "faded out";
        g.Seconds(0.6);
        EXPECT_FALSE(g.Screen().Object().ActiveSelf());
        EXPECT_EQ(g.Balls(), balls);
        EXPECT_EQ(g.Game().canvasManager->HomeCanvas->IsOpen(), home);
    }
}

TEST(GameOverScreen, TheDarkPanelFadesInAsTheScreenOpens) {
    GameOverGame g;
    g.FinishRunWithScore(4);
    auto& panel = g.On("DarkPanel")->RequireComponent<engine::UiGroup>();
    EXPECT_LT(panel.alpha, 0.1f);
    g.Seconds(0.6);
    EXPECT_EQ(panel.alpha, 1);
}

TEST(GameOverShare, SharesTheScreenWithTheScoreAndTheStorePage) {
    flonkit::GameConfig config;
    config.gameIdentifier = "org.example.hoops";
    EXPECT_EQ(flonkit::AndroidStorePage(config), "https://play.google.com/store/apps/details?id=org.example.hoops");
    config.store.androidPage = "https://store.example/app?id={id}&hl=en";
    EXPECT_EQ(flonkit::AndroidStorePage(config), "https://store.example/app?id=org.example.hoops&hl=en");
    GameOverGame g;
    g.Game().GAME_ANDROID_MARKET_URL = "https://play.google.com/store/apps/details?id=org.example.hoops";
    g.FinishRunWithScore(42.9f);
    g.Seconds(0.6);
    g.ListenFor("butonClick");
    Press(g.sim, kScreen, "ShareButton");
    ASSERT_EQ(g.share.requests.size(), 1u);
    const platform::ScriptedShare::Request& r = g.share.requests[0];
    EXPECT_EQ(r.caption, "Score");
    EXPECT_EQ(r.message,
              "I got 42 points in Flonkit #flonkit, can you do better? "
              "https://play.google.com/store/apps/details?id=org.example.hoops");
    EXPECT_EQ(r.filter, "");
    EXPECT_EQ(r.width * r.height, 0) << "headless, there is no picture to take";
    EXPECT_EQ(g.Heard(), 1);
    EXPECT_TRUE(g.Screen().IsOpen()) << "sharing leaves the screen as it was";
}

namespace {

TEST(GameOverHome, ThePlayButtonOfTheHomeScreenTakesTapsWhileTheGameOverScreenIsStillClosing) {
    GameOverGame g;
    g.FinishRunWithScore(3);
    g.Seconds(0.6);
    ASSERT_TRUE(Press(g.sim, kScreen, "HomeButton"));
    g.Seconds(0.7);  // the home screen's play button is up; the game-over screen goes at 1 s
    ASSERT_TRUE(g.Screen().IsClosing());
    EXPECT_TRUE(Press(g.sim, "HomeCanvas", "PlayButton")) << "the closing screen's panel stops the tap";
    g.Seconds(1.0);
    EXPECT_NE(g.Ball(), nullptr);
}

}  // namespace
