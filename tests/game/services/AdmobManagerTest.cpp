/*
 * Plays adverts to the game through a scripted SDK and checks when they show, what a watched video
 * pays and when a load is tried again. A test finishes the start-up, answers the load requests and
 * opens or closes adverts by handle, then steps the simulation so that the manager hears of it.
 * Two clocks matter: the device clock, which tests can set by hand, decides whether an
 * interstitial is due, and game time runs the ten-second waits before a new load. The last two
 * tests use the desktop adverts instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/log/Log.h"
#include "game/course/GemManager.h"
#include "game/services/AdmobManager.h"
#include "game/services/SoundManager.h"
#include "platform/ads/DesktopAds.h"
#include "platform/ads/ScriptedAds.h"
#include "support/HeadlessGame.h"

using flonkit::IncentivizedType;
using platform::AdHandle;
using Kind = platform::AdsRequest::Kind;
using namespace std::chrono_literals;

namespace {

const char* Name(IncentivizedType type) { return type == IncentivizedType::ExtraLife ? "extra life" : "100 gems"; }

// The game with the scripted ads SDK the scene puts in when the application gives none.
struct AdsGame : testing_support::HeadlessGame {
    // The base class is built first, so the engine and the game exist by the time the references
    // are taken from them.
    AdsGame() : ads(*Engine().GetSystem<platform::ScriptedAds>()), admob(*Game().admobManager) {
        // The manager writes the button lock through this pointer, so a test can read it here
        // without the game-over screen.
        admob.gameOverButtonLock = &buttonLock;
    }

    // Finishing the start-up makes the manager ask for its first adverts, so this has to come
    // before any load can be answered.
    void StartUpAds() {
        ads.FinishStartUp();
        sim.Step(1);
    }
    // Every format's latest load brings an advert.
    void LoadEverything() {
        // Answers the latest request of each kind, so it needs all three to have been made
        // already.
        for (Kind k : {Kind::LoadBanner, Kind::LoadInterstitial, Kind::LoadRewardedVideo}) ads.FinishLoading(ads.Last(k));
        sim.Step(1);
    }
    // Up, with every format loaded.
    void Ready() {
        StartUpAds();
        LoadEverything();
    }
    // Sets the device clock to `seconds` after launch (the manager's creation), in `offsetMinutes`.
    void ClockAt(double seconds, int offsetMinutes = 0) {
        // The offset alters the local time only, while the first argument stays in UTC. Seconds
        // are rounded to whole milliseconds, so 46.5 becomes 46500.
        sim.GetClock().Set(launch + std::chrono::milliseconds(std::llround(seconds * 1000)), offsetMinutes);
    }
    // A run that dies with `score` so that its aftermath comes `seconds` after launch on the clock.
    void GameOverAt(double seconds, float score, int offsetMinutes = 0) {
        StartRun();
        Game().SetScore(score);
        // The aftermath follows the death by one second, and the clock runs on with the game. For
        // 47 the clock is set to 46, and the 1.05 s below carry it just past the moment.
        ClockAt(seconds - 1, offsetMinutes);
        Game().GameOver();
        Seconds(1.05);
    }
    // A run ended by death (its aftermath over), as before the game-over screen's extra life.
    void Die(float score) {
        // Unlike GameOverAt this leaves the device clock alone, for tests where the interstitial's
        // timing plays no part.
        StartRun();
        Game().SetScore(score);
        Game().GameOver();
        Seconds(1.05);
    }
    int InterstitialsShown() const { return ads.Count(Kind::ShowInterstitial); }
    // Plays the loaded video for `type` and lets it run to the end; returns when it has paid.
    void WatchVideo(IncentivizedType type) {
        admob.PlayIncentivizedAd(type);
        AdHandle load = ads.Last(Kind::ShowRewardedVideo);
        // A handle of 0 means that no video was shown. The assertion ends this helper and not the
        // calling test.
        ASSERT_NE(load, 0);
        ads.Open(load);
        // Watching to the end is what earns the reward; a video that is opened and then closed
        // pays nothing.
        ads.WatchToEnd(load);
        sim.Step(1);
    }

    platform::ScriptedAds& ads;
    flonkit::AdmobManager& admob;
    // The start of the default configuration, with which the game here is built. It is the zero
    // point for the seconds given to ClockAt.
    engine::DateTime launch = engine::SimulationConfig{}.startUtc;
    float buttonLock = 0;
};

TEST(AdmobManager, AnInterstitialComesAfterAScoringRunOnlyWhen46SecondsOfUtcHavePassed) {
    struct Case {
        const char* name;
        double seconds;   // on the device clock since launch, before it was moved back
        float score;
        int offsetMinutes;  // the device's time zone at the game over
        int clockBack;    // seconds the device clock was moved back meanwhile
        bool shown;
    };
    // The 46 s are counted in UTC. By local time the fourth case would lie ten hours before the
    // launch and the fifth ten hours after it, yet the first of these shows and the second does
    // not.
    for (auto c : {Case{"45 s after launch", 45, 1, 0, 0, false},
                   Case{"47 s after launch", 47, 1, 0, 0, true},
                   Case{"47 s, but the run scored nothing", 47, 0, 0, 0, false},
                   Case{"47 s, the time zone moved ten hours back", 47, 3, -600, 0, true},
                   Case{"40 s, the time zone moved ten hours on", 40, 3, 600, 0, false},
                   Case{"47 s, the clock moved back 30 s", 47, 1, 0, 30, false},
                   Case{"77 s, the clock moved back 30 s", 77, 1, 0, 30, true}}) {
        SCOPED_TRACE(c.name);
        AdsGame g;
        g.Ready();
        // With the advert loaded, a case that shows nothing can be put down to the clock or the
        // score.
        ASSERT_TRUE(g.admob.interstitial->IsLoaded());
        // Moving the clock back takes away from the time that seems to have passed: 47 - 30 is 17
        // and too early, while 77 - 30 is 47 and enough.
        g.GameOverAt(c.seconds - c.clockBack, c.score, c.offsetMinutes);
        EXPECT_EQ(g.InterstitialsShown(), c.shown ? 1 : 0);
        EXPECT_FLOAT_EQ(g.buttonLock, c.shown ? 2.0f : 0.0f) << "the game-over screen's buttons wait for the advert";
    }
}

// The wait starts again with each interstitial shown: 77 is 30 s after the first and shows
// nothing, 94 is 47 s after it and shows the second. The refused one at 77 does not move the
// count.
TEST(AdmobManager, TwoScoringGameOvers30SecondsApartShowOneInterstitial) {
    AdsGame g;
    g.Ready();
    g.GameOverAt(47, 2);
    ASSERT_EQ(g.InterstitialsShown(), 1);
    AdHandle shown = g.ads.Last(Kind::ShowInterstitial);
    g.ads.Close(shown);
    // 9.9 s and then 0.2 s fall on either side of the ten-second wait that follows the close.
    g.Seconds(9.9);
    EXPECT_EQ(g.ads.Count(Kind::LoadInterstitial), 1);
    g.Seconds(0.2);
    ASSERT_EQ(g.ads.Count(Kind::LoadInterstitial), 2) << "a new interstitial 10 s after the close";
    EXPECT_EQ(g.ads.Last(Kind::DestroyInterstitial), shown);
    // The replacement must be loaded before the game over at 77, so that the clock alone can hold
    // it back.
    g.ads.FinishLoading(g.ads.Last(Kind::LoadInterstitial));
    g.sim.Step(1);
    g.GameOverAt(77, 5);
    EXPECT_EQ(g.InterstitialsShown(), 1);
    g.GameOverAt(94, 5);
    EXPECT_EQ(g.InterstitialsShown(), 2) << "nothing was queued, and the next one after 46 s shows";
}

TEST(AdmobManager, ARewardedPayoutHoldsInterstitialsBackFor46Seconds) {
    AdsGame g;
    g.Ready();
    // At 50 s the wait since launch is already over, so the refusal after the video can come only
    // from the payout. Counted from 50, 95 is 45 s later and too early, and 97 is 47 s later and
    // enough.
    g.ClockAt(50);
    g.WatchVideo(IncentivizedType::EarnCurrency);
    EXPECT_FALSE(g.admob.IsInterstitialTime());
    g.GameOverAt(95, 3);
    EXPECT_EQ(g.InterstitialsShown(), 0);
    g.GameOverAt(97, 3);
    EXPECT_EQ(g.InterstitialsShown(), 1);
}

// Silences every sound but "buy", made a steady tone, and listens to the mix.
struct BuyListener {
    // Must be created after anything noisy and just before the video, because times are measured
    // from the start of the capture.
    explicit BuyListener(AdsGame& game) : g(game), audio(game.Engine().SystemOf<engine::AudioSystem>()) {
        flonkit::SoundManager& sm = *g.Game().soundManager;
        sm.StopAllAudio();
        for (const char* name : {"butonClick", "gameOver", "highScore", "gameMusic", "itemCollected", "jump", "scream",
                                 "splashWater", "wave", "teleport", "explosion", "hoopHit", "basket", "electroShock"})
            sm.SetClipByName(name, nullptr);
        // 48000 samples at 48000 per second make one second at a constant 0.5, so the peak of the
        // mix shows the volume directly.
        sm.buy = engine::AudioClip::FromFloat("buy", std::vector<float>(48000, 0.5f), 1, 48000);
        // One frame lets the stopped sounds leave the mix before the capture begins.
        g.sim.Step(1);
        audio.StartCapture();
    }
    // When "buy" was first heard since the capture started, and how loud (peak of the mix).
    double OnsetSeconds() const {
        const auto& c = audio.Capture();
        auto first = std::find_if(c.begin(), c.end(), [](float s) { return std::fabs(s) > 1e-4f; });
        // The capture holds two interleaved channels, hence the division by 2: index 48000 is
        // frame 24000, which at 48000 per second is 0.5 s. A capture with no sound in it gives -1.
        return first == c.end() ? -1 : static_cast<double>(first - c.begin()) / 2 / audio.SampleRate();
    }
    float Peak() const {
        float peak = 0;
        for (float s : audio.Capture()) peak = std::max(peak, std::fabs(s));
        return peak;
    }
    AdsGame& g;
    engine::AudioSystem& audio;
};

TEST(AdmobManager, EachRewardPaysAndPlaysBuyHalfASecondLaterAtAQuarterVolume) {
    for (auto type : {IncentivizedType::ExtraLife, IncentivizedType::EarnCurrency}) {
        bool extraLife = type == IncentivizedType::ExtraLife;
        SCOPED_TRACE(Name(type));
        AdsGame g;
        g.Ready();
        g.Game().gemManager->SetGemCount(7);
        // An extra life needs a finished run to bring back, and its score of 12 must survive the
        // revival.
        if (extraLife) g.Die(12);
        BuyListener ear(g);
        g.WatchVideo(type);
        EXPECT_EQ(g.admob.activeIncentivizedType, type);
        // Long enough for both effects of the reward: the sound after half a second and the
        // revival after a full one.
        g.Seconds(1.1);
        EXPECT_EQ(g.Ball() != nullptr, extraLife) << "an extra life revives the run a second later";
        if (extraLife) {
            EXPECT_FLOAT_EQ(g.Game().Score(), 12);
        }
        // The extra life leaves the gems at 7, while the other reward adds 100 to them.
        EXPECT_EQ(g.Game().gemManager->GemCount(), extraLife ? 7 : 107);
        EXPECT_NEAR(ear.OnsetSeconds(), 0.5, 0.02);
        // Read before the capture is started again below, which would replace what was heard.
        float paid = ear.Peak();
        // The same tone at full volume, for comparison.
        g.Seconds(1.1);
        ear.audio.StartCapture();
        g.Game().soundManager->Play_Sound("buy", 1);
        g.Seconds(0.2);
        // Both peaks come from the same tone through the same mix, so any other gain cancels out
        // and the ratio is the volume alone.
        EXPECT_NEAR(paid / ear.Peak(), 0.25, 0.01);
    }
}

TEST(AdmobManager, GemsFromAVideoStopAtTheLargestCount) {
    AdsGame g;
    g.Ready();
    // A reward of 100 would go 60 past the largest int, so the count must stop at the limit and
    // not wrap to a negative number.
    g.Game().gemManager->SetGemCount(INT_MAX - 40);
    g.WatchVideo(IncentivizedType::EarnCurrency);
    EXPECT_EQ(g.Game().gemManager->GemCount(), INT_MAX);
}

TEST(AdmobManager, AVideoClosedEarlyPaysNothingAndTheNextLoadsTenSecondsLater) {
    for (auto type : {IncentivizedType::ExtraLife, IncentivizedType::EarnCurrency}) {
        bool extraLife = type == IncentivizedType::ExtraLife;
        SCOPED_TRACE(Name(type));
        AdsGame g;
        g.Ready();
        if (extraLife) g.Die(0);
        // Well past the first 46 s, so the check at the end depends only on whether the close was
        // taken for a payout.
        g.ClockAt(60);
        g.admob.PlayIncentivizedAd(type);
        AdHandle load = g.ads.Last(Kind::ShowRewardedVideo);
        g.ads.Open(load);
        g.Seconds(2);
        g.ads.Close(load);
        g.Seconds(9.9);
        EXPECT_EQ(g.ads.Count(Kind::LoadRewardedVideo), 1);
        // No ball means no revival: the dead run stays dead when its video is closed early.
        EXPECT_EQ(g.Ball(), nullptr);
        EXPECT_EQ(g.Game().gemManager->GemCount(), 0);
        EXPECT_FALSE(g.admob.IsIncentivizedAdAvailable());
        g.Seconds(0.2);
        EXPECT_EQ(g.ads.Count(Kind::LoadRewardedVideo), 2);
        EXPECT_EQ(g.ads.requests.back().adUnitId, g.admob.rewardedAdUnitId);
        // Nor did it count as a payout for the interstitial's clock.
        g.GameOverAt(80, 1);
        EXPECT_EQ(g.InterstitialsShown(), 1);
    }
}

TEST(AdmobManager, PlayingWithoutALoadedVideoChangesNothing) {
    AdsGame g;
    g.admob.PlayIncentivizedAd(IncentivizedType::EarnCurrency);  // before start-up: no video object
    g.StartUpAds();
    EXPECT_FALSE(g.admob.IsIncentivizedAdAvailable());
    g.admob.PlayIncentivizedAd(IncentivizedType::ExtraLife);  // loading, not loaded
    // Neither call may leave a reward type behind, so the field still has its starting value of 0.
    EXPECT_EQ(static_cast<int>(g.admob.activeIncentivizedType), 0);
    EXPECT_EQ(g.ads.Count(Kind::ShowRewardedVideo), 0);
    // Once the video is loaded the same manager reports it as available, which shows that the
    // refusals came from the missing load.
    g.LoadEverything();
    EXPECT_TRUE(g.admob.IsIncentivizedAdAvailable());
}

// A round lets 5 s and then 4.9 s of game time pass around a 30 s pause, which is 9.9 s and too
// early, and the last 0.2 s brings the retry. Three failures in a row must give four loads, so a
// retry that fails starts a new wait.
TEST(AdmobManager, FailedLoadsAreRetriedAfterTenSecondsOfGameTimeThatStandStillWhilePaused) {
    struct Case {
        const char* name;
        Kind load;
    };
    for (auto c : {Case{"banner", Kind::LoadBanner}, Case{"interstitial", Kind::LoadInterstitial},
                   Case{"rewarded video", Kind::LoadRewardedVideo}}) {
        SCOPED_TRACE(c.name);
        AdsGame g;
        g.StartUpAds();
        for (int attempt = 1; attempt <= 3; ++attempt) {
            ASSERT_EQ(g.ads.Count(c.load), attempt);
            g.ads.FailLoading(g.ads.Last(c.load));
            g.Seconds(5);
            g.Game().PauseToggle();
            g.Seconds(30);
            g.Game().PauseToggle();
            g.Seconds(4.9);
            EXPECT_EQ(g.ads.Count(c.load), attempt) << "the pause does not count";
            g.Seconds(0.2);
        }
        EXPECT_EQ(g.ads.Count(c.load), 4);
    }
}

TEST(AdmobManager, TheBannerShowsOnceLoadedAndItsRequestsAreLogged) {
    // Created before the game, so that the first request is in the log as well.
    engine::LogCapture log;
    AdsGame g;
    g.StartUpAds();
    g.ads.FailLoading(g.ads.Last(Kind::LoadBanner));
    g.Seconds(10.1);
    EXPECT_EQ(g.ads.Count(Kind::ShowBanner), 0);
    g.ads.FinishLoading(g.ads.Last(Kind::LoadBanner));
    g.sim.Step(1);
    EXPECT_EQ(g.ads.Count(Kind::ShowBanner), 1);
    // The banner shown must be the one the manager now holds, not the view whose load failed.
    EXPECT_EQ(g.ads.Last(Kind::ShowBanner), g.admob.bannerView->Handle());
    std::vector<std::string> mine;
    // Leaving out the first letter finds both "Banner" and "banner", since the messages use
    // either.
    for (auto& m : log.Messages())
        if (m.find("anner") != std::string::npos) mine.push_back(m);
    EXPECT_EQ(mine, (std::vector<std::string>{"Banner requested", "Failed to load banner ad.", "Banner requested",
                                              "Banner Ad Loaded. "}));
}

TEST(AdmobManager, NothingExistsBeforeTheSdkReportsItsStartUp) {
    AdsGame g;
    EXPECT_EQ(g.ads.Count(Kind::StartUp), 1);
    // Answers for formats that do not exist yet, then a start-up slower than the retries.
    g.ads.Say(platform::Ads::kRewardedFailed, 1, "NoFill");
    g.ads.Say(platform::Ads::kBannerFailed, 1, "NoFill");
    g.ads.Say(platform::Ads::kInterstitialClosed, 2);
    g.Seconds(12);
    EXPECT_EQ(g.ads.requests.size(), 2u) << "the social SDK and the start-up only";
    EXPECT_FALSE(g.admob.IsIncentivizedAdAvailable());
    EXPECT_EQ(g.admob.rewardBasedVideo, nullptr);
    g.GameOverAt(50, 4);
    EXPECT_EQ(g.InterstitialsShown(), 0);
    EXPECT_FLOAT_EQ(g.buttonLock, 0);
    g.StartUpAds();
    // One load of each kind and no more, so nothing was left waiting from the answers that came
    // too early.
    for (Kind k : {Kind::LoadBanner, Kind::LoadInterstitial, Kind::LoadRewardedVideo}) EXPECT_EQ(g.ads.Count(k), 1);
}

// Every report of a start-up makes the adverts again, but the handlers must be registered once: a
// second registration would pay 200 gems and reload twice.
TEST(AdmobManager, ASecondStartUpReportRegistersNothingTwice) {
    AdsGame g;
    g.StartUpAds();
    g.StartUpAds();
    EXPECT_EQ(g.ads.Count(Kind::LoadBanner), 2);
    EXPECT_EQ(g.ads.LiveBannerViews(), 1u) << "the second banner replaced the first";
    EXPECT_EQ(g.ads.LiveInterstitials(), 1u);
    g.LoadEverything();
    g.WatchVideo(IncentivizedType::EarnCurrency);
    EXPECT_EQ(g.Game().gemManager->GemCount(), 100);
    g.Seconds(10.1);
    // Two loads come from the two start-ups and the third from the reload after the video.
    EXPECT_EQ(g.ads.Count(Kind::LoadRewardedVideo), 3) << "one reload after the close, not two";
}

TEST(AdmobManager, TheSocialSdkIsToldOfTheActivationOnceItHasInitialised) {
    // After a failed initialisation no activation may be reported, not even when the set-up is run
    // again.
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        AdsGame g;
        EXPECT_EQ(g.ads.Count(Kind::InitializeSocial), 1);
        EXPECT_EQ(g.ads.Count(Kind::ActivateApp), 0);
        g.ads.FinishSocialInit(succeeds);
        g.sim.Step(1);
        EXPECT_EQ(g.ads.Count(Kind::ActivateApp), succeeds ? 1 : 0);
        // Set up again with the SDK already up: reported at once.
        g.admob.FBActivate();
        EXPECT_EQ(g.ads.Count(Kind::ActivateApp), succeeds ? 2 : 0);
    }
}

TEST(AdmobManager, HoursOfBannersThatNeverFillLeaveNothingPilingUp) {
    // Frames of a quarter second keep the two hours down to 28800 steps.
    engine::Simulation sim(engine::SimulationConfig{.frameSeconds = 0.25f});
    auto& ads = sim.GetEngine().AddSystem<platform::DesktopAds>(
        sim.GetEngine(), platform::DesktopAdsConfig{.fill = platform::DesktopAdsConfig::Fill::Never()});
    auto& admob = sim.GetScene().CreateObject("Ads").AddComponent<flonkit::AdmobManager>();
    engine::LogCapture log;
    sim.RunFor(2 * 3600);
    int retries = 0;
    // Adds 1 for each message that is exactly the request line, since a true comparison counts as
    // 1.
    for (auto& m : log.Messages()) retries += m == "Banner requested";
    // 7200 s divided by 11 is about 654 retries, so 600 leaves room for waits that round up to
    // whole frames.
    EXPECT_GE(retries, 600) << "a retry about every 11 s (10 s wait, 1 s load)";
    EXPECT_EQ(ads.LiveBannerViews(), 1u);
    EXPECT_EQ(ads.LiveInterstitials(), 1u);
    EXPECT_EQ(ads.TrackedBanners(), 1u);
    // At most one load under way for each of the three formats, however many attempts have failed.
    EXPECT_LE(ads.PendingLoads(), 3u);
    EXPECT_FALSE(ads.BannerUp());
    EXPECT_NE(admob.bannerView, nullptr);
}

}  // namespace

TEST(AdsInTheGame, AClickOnTheBannerDuringARunOpensItsAddressAndIsNoJump) {
    engine::Simulation sim;
    // Added before the scene is built, because the scene puts in its scripted adverts when it
    // finds none.
    auto& ads = sim.GetEngine().AddSystem<platform::DesktopAds>(
        sim.GetEngine(), platform::DesktopAdsConfig{.startSeconds = 0, .loadSeconds = 0.1f});
    int opened = 0;
    // Counts the openings in place of starting a browser.
    ads.openUrl = [&](const std::string&) { ++opened; };
    flonkit::BuildGameScene(sim.GetEngine());
    flonkit::GameManager& game = *flonkit::GameManager::Current;
    sim.RunFor(0.5);
    // The banner must be up before the run starts, or the tap below would have nothing to hit.
    ASSERT_TRUE(ads.BannerUp());
    game.StartGame(0.55f);
    sim.RunFor(1.35);
    ASSERT_NE(game.activePlayerManager, nullptr);
    // Asks the overlay for the button's place, so the tap follows the banner wherever the layout
    // puts it. With no button visible, at(0) throws.
    engine::Vector2 banner = platform::OverlayLayer::Of(sim.GetEngine()).VisibleButtons().at(0).Centre();
    sim.Tap(banner);
    sim.Step(3);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(game.activePlayerManager->playerStatus, flonkit::PlayerStatus::Idle) << "the ball still hangs";
    // A tap away from the banner in the same run does make the ball jump, so it was the banner
    // that kept the first tap from the game.
    sim.Tap({270, 480});
    sim.Step(3);
    EXPECT_EQ(game.activePlayerManager->playerStatus, flonkit::PlayerStatus::Jumping);
    EXPECT_EQ(opened, 1);
}
