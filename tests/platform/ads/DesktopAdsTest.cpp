#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Simulation.h"
#include "engine/render/Camera.h"
#include "platform/ads/DesktopAds.h"
#include "support/Click.h"

namespace {

using platform::Ads;
using platform::DesktopAds;
using platform::DesktopAdsConfig;
using Fill = DesktopAdsConfig::Fill;

// The desktop ads in a bare engine with the game's 2:3 camera, noting every event they raise.
struct Desk {
    // The callbacks registered here and in Note capture this, so a Desk must stay where it was
    // built and not be copied or moved. A test that wants the picture to fill the whole window
    // passes camera = false.
    explicit Desk(DesktopAdsConfig config = {}, engine::Vector2 screen = {540, 960}, bool camera = true)
        : sim(engine::SimulationConfig{.screenSize = screen}),
          ads(sim.GetEngine().AddSystem<DesktopAds>(sim.GetEngine(), config)) {
        if (camera) {
            auto& c = sim.GetScene().CreateObject("Main Camera").AddComponent<engine::Camera>();
            c.aspect = 2.0f / 3.0f;
            c.isMain = true;
        }
        ads.Initialize([this](const platform::InitializationStatus&) { heard.push_back("started"); });
    }
    // The name is captured by value because the handlers outlive the argument. Calling this twice
    // for one advert would record each of its events twice.
    void Note(platform::Ad& ad, const std::string& name) {
        ad.OnAdLoaded.Add([this, name](const platform::Ad&, const platform::EventArgs&) { heard.push_back(name + " loaded"); });
        ad.OnAdFailedToLoad.Add([this, name](const platform::Ad&, const platform::AdFailedToLoadEventArgs& e) {
            heard.push_back(name + " failed " + e.message);
        });
        ad.OnAdOpening.Add([this, name](const platform::Ad&, const platform::EventArgs&) { heard.push_back(name + " opening"); });
        ad.OnAdClosed.Add([this, name](const platform::Ad&, const platform::EventArgs&) { heard.push_back(name + " closed"); });
    }
    // Call it once per Desk and only after start-up: the pointer is null before then, and each
    // call registers the handlers again.
    platform::RewardBasedVideoAd& Video() {
        platform::RewardBasedVideoAd& v = *ads.RewardBasedVideo();
        Note(v, "video");
        v.OnAdRewarded.Add([this](const platform::Ad&, const platform::Reward& r) {
            heard.push_back("video rewarded " + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
        });
        return v;
    }
    void Seconds(double s) { sim.RunFor(s); }
    bool Heard(const std::string& what) const { return std::find(heard.begin(), heard.end(), what) != heard.end(); }
    // Press and release at a point as a player would; true when the game saw either.
    bool Click(engine::Vector2 at) { return testing_support::Click(sim, at); }
    engine::Vector2 ButtonCentre(const std::string& name) {
        for (auto& b : platform::OverlayLayer::Of(sim.GetEngine()).VisibleButtons())
            if (b.name == name) return b.Centre();
        // The failure is recorded without ending the test, which goes on with a default point. A
        // later click expectation may then fail as well, so look at this message first.
        ADD_FAILURE() << "no button " << name;
        return {};
    }

    engine::Simulation sim;
    DesktopAds& ads;
    std::vector<std::string> heard;
};

TEST(DesktopAds, StartsUpAndLoadsAfterTheirLatencies) {
    Desk d(DesktopAdsConfig{.startSeconds = 0.5f, .loadSeconds = 1});
    // The checks lie 0.05 s either side of each latency: 0.45 and 0.55 s for the 0.5 s start, then
    // 0.95 and 1.05 s for the 1 s load. This keeps them independent of the exact frame on which a
    // timer runs out.
    d.Seconds(0.45);
    EXPECT_FALSE(d.ads.Started());
    EXPECT_EQ(d.ads.RewardBasedVideo(), nullptr) << "no rewarded video before start-up";
    d.Seconds(0.1);
    EXPECT_TRUE(d.ads.Started());
    EXPECT_TRUE(d.Heard("started"));
    auto& banner = d.ads.CreateBannerView("unit", platform::AdSize::SmartBanner, platform::AdPosition::Bottom);
    d.Note(banner, "banner");
    banner.LoadAd({});
    d.Seconds(0.95);
    EXPECT_FALSE(banner.IsLoaded());
    d.Seconds(0.1);
    EXPECT_TRUE(banner.IsLoaded());
    EXPECT_FALSE(d.ads.BannerUp()) << "a banner shows once told";
    banner.Show();
    EXPECT_TRUE(d.ads.BannerUp());
}

TEST(DesktopAds, LoadsFillAsConfiguredForEachFormatOnItsOwn) {
    struct Case {
        const char* name;
        Fill fill;
        std::vector<bool> fills;  // three loads in a row
    };
    for (const auto& c : {Case{"always", Fill::Always(), {true, true, true}},
                          Case{"never", Fill::Never(), {false, false, false}},
                          Case{"fail twice, then fill", Fill::FailThenFill(2), {false, false, true}}}) {
        SCOPED_TRACE(c.name);
        Desk d(DesktopAdsConfig{.startSeconds = 0, .loadSeconds = 0.2f, .fill = c.fill});
        d.Seconds(0.05);
        ASSERT_TRUE(d.ads.Started());
        // A banner's loads are counted apart from the interstitials'.
        auto& banner = d.ads.CreateBannerView("b", platform::AdSize::SmartBanner, platform::AdPosition::Bottom);
        // The banner uses up the first result of its own sequence. Were the count shared, "fail
        // twice, then fill" would give the interstitials fail, fill, fill instead of fail, fail,
        // fill.
        banner.LoadAd({});
        d.Seconds(0.3);
        EXPECT_EQ(banner.IsLoaded(), c.fills[0]);
        for (bool fills : c.fills) {
            // Every load gets a new interstitial, so the sequence can only advance if the count is
            // kept per format and not in the view.
            auto& interstitial = d.ads.CreateInterstitial("i");
            d.Note(interstitial, "interstitial");
            // Drops the start-up entry and the events of the previous round, so the list must hold
            // exactly one result.
            d.heard.clear();
            interstitial.LoadAd({});
            d.Seconds(0.3);
            EXPECT_EQ(interstitial.IsLoaded(), fills);
            EXPECT_EQ(d.heard, std::vector<std::string>{fills ? "interstitial loaded" : "interstitial failed NoFill"});
            d.ads.Destroy(interstitial);
        }
    }
}

TEST(DesktopAds, ALoadBeforeStartUpFailsAsNotStarted) {
    // Start-up is far beyond the 0.1 s that the test runs, so the load fails by itself instead of
    // waiting for start-up, and "started" is not in the list.
    Desk d(DesktopAdsConfig{.startSeconds = 12});
    auto& banner = d.ads.CreateBannerView("b", platform::AdSize::SmartBanner, platform::AdPosition::Bottom);
    d.Note(banner, "banner");
    banner.LoadAd({});
    d.Seconds(0.1);
    EXPECT_EQ(d.heard, std::vector<std::string>{"banner failed NotStarted"});
}

TEST(DesktopAds, AFullScreenAdvertTakesEveryInputUntilItIsClosed) {
    struct Case {
        const char* name;
        bool video;
        bool byBack;  // the back key closes it, else its Close button
    };
    for (auto c : {Case{"interstitial, Close", false, false}, Case{"interstitial, back key", false, true},
                   Case{"rewarded video, Close", true, false}}) {
        SCOPED_TRACE(c.name);
        Desk d(DesktopAdsConfig{.startSeconds = 0, .loadSeconds = 0.1f});
        d.Seconds(0.05);
        // Both formats share the Ad base, so the checks below can be written once for either.
        platform::Ad* ad = nullptr;
        if (c.video) {
            auto& v = d.Video();
            v.LoadAd({}, "r");
            d.Seconds(0.2);
            v.Show();
            ad = &v;
        } else {
            auto& i = d.ads.CreateInterstitial("i");
            d.Note(i, "interstitial");
            i.LoadAd({});
            d.Seconds(0.2);
            i.Show();
            ad = &i;
        }
        EXPECT_FALSE(ad->IsLoaded()) << "an advert is shown once";
        ASSERT_NE(d.ads.Showing(), DesktopAds::FullScreen::None);
        // The middle of the 540 by 960 window, where the game would normally get the tap. The same
        // point is clicked again at the end to show that input has returned.
        EXPECT_FALSE(d.Click({270, 480})) << "the game under it sees nothing";
        EXPECT_FALSE(d.Click({20, 20}));
        EXPECT_NE(d.ads.Showing(), DesktopAds::FullScreen::None) << "only its Close button closes it";
        if (c.byBack) {
            d.sim.PressBack();
            d.sim.Step(2);
        } else {
            // The closing click itself is also kept from the game, although the advert is gone
            // afterwards.
            EXPECT_FALSE(d.Click(d.ButtonCentre(c.video ? "Close video" : "Close")));
        }
        EXPECT_EQ(d.ads.Showing(), DesktopAds::FullScreen::None);
        EXPECT_TRUE(d.Heard(c.video ? "video closed" : "interstitial closed"));
        EXPECT_FALSE(d.Heard("video rewarded 1 Reward")) << "closed early, it pays nothing";
        EXPECT_TRUE(d.Click({270, 480})) << "once it is gone the game has its input back";
    }
}

TEST(DesktopAds, ARewardedVideoCountsDownAndPaysOnlyWhenItRunsToItsEnd) {
    struct Case {
        const char* name;
        // Must be 0 or at least 2, because the test has already run 2 s of the video when it works
        // out the remaining wait.
        double closeAt;  // seconds into the video; 0 = never
        std::vector<std::string> heard;
    };
    // The lists are compared whole, so the reward has to come before the closing event, and an
    // early close must leave it out altogether.
    for (const auto& c : {Case{"watched to the end", 0, {"video opening", "video rewarded 1 Reward", "video closed"}},
                          Case{"closed after 3 s", 3, {"video opening", "video closed"}}}) {
        SCOPED_TRACE(c.name);
        Desk d(DesktopAdsConfig{.startSeconds = 0, .loadSeconds = 0.1f, .videoSeconds = 5});
        d.Seconds(0.05);
        auto& v = d.Video();
        v.LoadAd({}, "r");
        d.Seconds(0.2);
        // Removes the start-up and loading entries, leaving only what happens from Show onwards.
        d.heard.clear();
        // The game is paused behind the advert; the video plays on in real time.
        d.sim.GetEngine().GetTime().SetTimeScale(0);
        v.Show();
        d.Seconds(2);
        EXPECT_NEAR(d.ads.VideoSecondsLeft(), 3, 0.05);
        if (c.closeAt > 0) {
            // For closeAt = 3 this waits 3 - 2 = 1 s more and so closes at 3 s of 5.
            d.Seconds(c.closeAt - 2);
            d.Click(d.ButtonCentre("Close video"));
        }
        // Runs past the 5 s end in both cases: 2 + 3.5 = 5.5 s when watched, 3 + 3.5 = 6.5 s when
        // closed early. A closed video that went on counting would therefore show up as a late
        // reward.
        d.Seconds(3.5);
        EXPECT_EQ(d.heard, c.heard);
        EXPECT_EQ(d.ads.Showing(), DesktopAds::FullScreen::None);
    }
}

TEST(DesktopAds, TheBannerLiesInTheBarUnderThePictureOrOverItsBottom) {
    struct Case {
        const char* name;
        engine::Vector2 screen;
        bool camera;
        float height;
    };
    // A 2:3 picture 540 wide is 810 high. In a 960 window that leaves 150, or 75 for each bar; in
    // a 1200 window it leaves 390, or 195 for each bar, which is cut to 90. Without a bar the
    // height is 67, and the last case differs from the first only in having no camera.
    for (auto c : {Case{"tall window: fills the 75-pixel bar", {540, 960}, true, 75},
                   Case{"taller still: 90 pixels at most", {540, 1200}, true, 90},
                   Case{"a 2:3 window has no bar: over the picture", {640, 960}, true, 67},
                   Case{"no camera: over the window's bottom", {540, 960}, false, 67}}) {
        SCOPED_TRACE(c.name);
        Desk d({}, c.screen, c.camera);
        d.sim.Step(1);
        // The rectangle is worked out from the window and camera alone, so no banner has to be
        // created or loaded. Its y of 0 is the bottom edge of the window.
        engine::PixelRect r = d.ads.BannerRect(c.screen);
        EXPECT_FLOAT_EQ(r.x, 0);
        EXPECT_FLOAT_EQ(r.y, 0);
        EXPECT_FLOAT_EQ(r.width, c.screen.x);
        EXPECT_FLOAT_EQ(r.height, c.height);
    }
}

TEST(DesktopAds, AClickOnTheBannerOpensItsAddressAndNeverReachesTheGame) {
    Desk d(DesktopAdsConfig{.startSeconds = 0, .loadSeconds = 0.1f, .bannerAddress = "https://example.org/house"});
    std::vector<std::string> opened;
    // Replaces the opener before any click, so the test records the address and no browser is
    // started.
    d.ads.openUrl = [&](const std::string& address) { opened.push_back(address); };
    d.Seconds(0.05);
    auto& banner = d.ads.CreateBannerView("b", platform::AdSize::SmartBanner, platform::AdPosition::Bottom);
    d.Note(banner, "banner");
    banner.LoadAd({});
    d.Seconds(0.2);
    banner.Show();
    EXPECT_FALSE(d.Click(d.ButtonCentre("Banner")));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/house"});
    EXPECT_TRUE(d.Heard("banner opening"));
    // Unlike a full-screen advert, the banner takes only the input that lands on it. The count
    // below shows that this second click opened nothing more.
    EXPECT_TRUE(d.Click({270, 480})) << "above the banner the game has its taps";
    EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
