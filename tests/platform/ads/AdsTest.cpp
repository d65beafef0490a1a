/*
 * Drives the ads interface through a scripted backend that answers only when a test tells it to. A
 * test makes a request through the interface, has the backend post an answer for that request's
 * handle, then steps the simulation so that the answer is delivered and the handlers run. Between
 * the post and the step nothing may change, which is why expectations stand on both sides of a
 * step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Simulation.h"
#include "platform/ads/ScriptedAds.h"

namespace {

using platform::AdsRequest;
using Kind = AdsRequest::Kind;

struct Scripted {
    // The engine owns the ads system and this struct keeps only a reference to it, so sim has to
    // be declared, and therefore constructed, before ads.
    Scripted() : ads(sim.GetEngine().AddSystem<platform::ScriptedAds>(sim.GetEngine())) {}
    engine::Simulation sim;
    platform::ScriptedAds& ads;
};

TEST(Ads, TheInterfaceNumbersRequestsAndEventsComeOnlyWithTheNextFrame) {
    Scripted s;
    int started = 0;
    s.ads.Initialize([&](const platform::InitializationStatus&) { ++started; });
    s.sim.Step(10);
    EXPECT_EQ(started, 0) << "a scripted SDK never answers by itself";
    s.ads.FinishStartUp();
    EXPECT_EQ(started, 0);
    s.sim.Step(1);
    EXPECT_EQ(started, 1);

    // Creating a view draws its handle at once, while the rewarded video draws one per load. That
    // gives banner 1, interstitial 2 and video 3, and the two later view loads use no new number.
    auto& banner = s.ads.CreateBannerView("b", platform::AdSize::SmartBanner, platform::AdPosition::Bottom);
    auto& interstitial = s.ads.CreateInterstitial("i");
    s.ads.RewardBasedVideo()->LoadAd({}, "r");
    banner.LoadAd({});
    interstitial.LoadAd({});
    EXPECT_EQ(banner.Handle(), 1);
    EXPECT_EQ(interstitial.Handle(), 2);
    EXPECT_EQ(s.ads.RewardBasedVideo()->LoadHandle(), 3);
    EXPECT_EQ(s.ads.requests.back().adUnitId, "i");

    int loaded = 0;
    banner.OnAdLoaded.Add([&](const platform::Ad& sender, const platform::EventArgs&) {
        EXPECT_EQ(&sender, &banner);
        ++loaded;
    });
    // Finishing a load only queues the answer: IsLoaded and the handler both change in the step
    // below, not in this call.
    s.ads.FinishLoading(banner.Handle());
    EXPECT_FALSE(banner.IsLoaded());
    s.sim.Step(1);
    EXPECT_TRUE(banner.IsLoaded());
    EXPECT_EQ(loaded, 1);
}

TEST(Ads, AnswersForWhatIsGoneOrForAnOlderLoadAreDropped) {
    Scripted s;
    s.ads.Initialize({});
    // Before start-up there is no rewarded video to answer for.
    s.ads.Say(platform::Ads::kRewardedFailed, 1, "NoFill");
    // No banner has been created, so handle 1 belongs to nothing. The step must drop both answers
    // without touching a view.
    s.ads.Say(platform::Ads::kBannerLoaded, 1);
    s.sim.Step(1);
    s.ads.FinishStartUp();
    s.sim.Step(1);

    auto& video = *s.ads.RewardBasedVideo();
    int loads = 0, failures = 0;
    video.OnAdLoaded.Add([&](const platform::Ad&, const platform::EventArgs&) { ++loads; });
    video.OnAdFailedToLoad.Add([&](const platform::Ad&, const platform::AdFailedToLoadEventArgs&) { ++failures; });
    video.LoadAd({}, "r");
    platform::AdHandle first = video.LoadHandle();
    // The second load takes a new handle, so the answer for the first no longer matches and must
    // neither mark the video loaded nor raise its event.
    video.LoadAd({}, "r");
    s.ads.FinishLoading(first);
    s.sim.Step(1);
    EXPECT_EQ(loads, 0) << "the first load was replaced";
    EXPECT_FALSE(video.IsLoaded());
    s.ads.FailLoading(video.LoadHandle());
    s.sim.Step(1);
    EXPECT_EQ(failures, 1);

    auto& banner = s.ads.CreateBannerView("b", platform::AdSize::SmartBanner, platform::AdPosition::Bottom);
    banner.LoadAd({});
    // The handle is copied first because the banner reference is dead after Destroy.
    platform::AdHandle gone = banner.Handle();
    s.ads.Destroy(banner);
    s.ads.FinishLoading(gone);
    s.sim.Step(1);
    EXPECT_EQ(s.ads.LiveBannerViews(), 0u);
    EXPECT_EQ(s.ads.Count(Kind::DestroyBanner), 1);
}

TEST(Ads, AHandlerMayDestroyTheViewWhoseEventItIsHandling) {
    Scripted s;
    s.ads.Initialize({});
    s.ads.FinishStartUp();
    s.sim.Step(1);
    auto& banner = s.ads.CreateBannerView("b", platform::AdSize::SmartBanner, platform::AdPosition::Bottom);
    int after = 0;
    banner.OnAdFailedToLoad.Add([&](const platform::Ad&, const platform::AdFailedToLoadEventArgs& e) {
        EXPECT_EQ(e.failure, platform::AdsFailure::NetworkError);
        s.ads.Destroy(banner);
    });
    banner.OnAdFailedToLoad.Add([&](const platform::Ad& sender, const platform::AdFailedToLoadEventArgs&) {
        // Adds 1 only if the sender can still be read and has handle 1, so the final count also
        // proves that this second handler ran.
        after += sender.Handle() == 1;  // the sender is still whole for the handlers after
    });
    banner.LoadAd({});
    s.ads.FailLoading(1, platform::AdsFailure::NetworkError);
    s.sim.Step(1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(s.ads.LiveBannerViews(), 0u);
}

TEST(Ads, TheSocialSdkCompletesItsInitialisationOnTheMainLoop) {
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        Scripted s;
        bool completed = false;
        // Completion is reported for failure as well as success. Only IsInitialized tells the two
        // apart, so a caller must check it in its callback.
        s.ads.Social().Init([&] { completed = true; });
        EXPECT_EQ(s.ads.Count(Kind::InitializeSocial), 1);
        s.ads.FinishSocialInit(succeeds);
        s.sim.Step(1);
        EXPECT_TRUE(completed);
        EXPECT_EQ(s.ads.Social().IsInitialized(), succeeds);
    }
}

}  // namespace
