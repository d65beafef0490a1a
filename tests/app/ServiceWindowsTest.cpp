// The services' windows in the game's own window own the player's input while they are up: a
// click on one of them never reaches the game or its screens, whatever the window does with it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Simulation.h"
#include "game/core/GameManager.h"
#include "game/core/SettingsKeys.h"
#include "game/player/PlayerManager.h"
#include "game/scene/GameScene.h"
#include "game/services/AdmobManager.h"
#include "game/services/RateManager.h"
#include "platform/ads/DesktopAds.h"
#include "platform/core/Overlay.h"
#include "platform/popups/DesktopPopups.h"
#include "platform/url/ScriptedUrlOpener.h"
#include "support/Click.h"

namespace {

using flonkit::GameManager;

// The game with the desktop's adverts and pop-ups, as a player meets them, quick to load.
struct DesktopGame {
    explicit DesktopGame(int launchesBefore) {
        engine::Engine& e = sim.GetEngine();
        sim.Store().SetInt(flonkit::keys::kGameStartCount, launchesBefore);
        opener = &e.AddSystem<platform::ScriptedUrlOpener>(e);
        e.AddSystem<platform::DesktopPopups>(e);
        ads = &e.AddSystem<platform::DesktopAds>(
            e, platform::DesktopAdsConfig{.startSeconds = 0, .loadSeconds = 0.1f, .videoSeconds = 3});
        ads->openUrl = [this](const std::string& address) { opener->Open(address); };
        game = &flonkit::BuildGameScene(e);
        sim.Step(1);
        sim.RunFor(1);  // the adverts start and load
    }

    std::optional<platform::Overlay::Button> Button(const std::string& name) {
        for (auto& b : platform::OverlayLayer::Of(sim.GetEngine()).VisibleButtons())
            if (b.name == name) return b;
        return std::nullopt;
    }
    // A press and release at the button's centre; true when the game saw either.
    bool ClickOn(const std::string& name) {
        auto b = Button(name);
        EXPECT_TRUE(b) << "no " << name << " button is up";
        return !b || testing_support::Click(sim, b->Centre());
    }
    void StartRun() {
        game->StartGame(0.55f);
        sim.RunFor(1.5);
        ASSERT_NE(game->activePlayerManager, nullptr);
    }

    engine::Simulation sim;
    platform::ScriptedUrlOpener* opener = nullptr;
    platform::DesktopAds* ads = nullptr;
    GameManager* game = nullptr;
};

TEST(ServiceWindows, OwnTheInputWhileTheyAreUp) {
    struct Case {
        const char* name;
        int launchesBefore;
        std::function<void(DesktopGame&)> setUp;
        const char* button;
        std::function<void(DesktopGame&)> check;
    };
    const Case cases[] = {
        {"closing the interstitial after the 2 s lock has run out", 0,
         [](DesktopGame& d) {
             d.game->admobManager->lastInterstitialShowTime -= std::chrono::seconds(60);
             d.game->admobManager->ShowInterstitialIfItIsTime();
             d.sim.RunFor(2.1);
             ASSERT_EQ(d.ads->Showing(), platform::DesktopAds::FullScreen::Interstitial);
         },
         "Close",
         [](DesktopGame& d) { EXPECT_EQ(d.ads->Showing(), platform::DesktopAds::FullScreen::None); }},
        {"closing the rewarded video while an extra life waits on it", 0,
         [](DesktopGame& d) {
             d.game->admobManager->PlayIncentivizedAd(flonkit::IncentivizedType::ExtraLife);
             d.sim.RunFor(1);
             ASSERT_EQ(d.ads->Showing(), platform::DesktopAds::FullScreen::RewardedVideo);
         },
         "Close video",
         [](DesktopGame& d) {
             d.sim.RunFor(2);
             EXPECT_EQ(d.ads->Showing(), platform::DesktopAds::FullScreen::None);
             EXPECT_EQ(d.game->activePlayerManager, nullptr) << "closed early, no extra life";
         }},
        {"a click on the rate dialog over the home screen", 2, [](DesktopGame& d) { ASSERT_TRUE(d.Button("Later")); },
         "Later",
         [](DesktopGame& d) {
             EXPECT_FALSE(d.Button("Later"));
             EXPECT_EQ(d.game->rateManager->NextRatePopupTarget(), 6);
         }},
        {"a click on the banner during a run", 0, [](DesktopGame& d) { d.StartRun(); }, "Banner",
         [](DesktopGame& d) {
             EXPECT_EQ(d.opener->requested.size(), 1u) << "the banner opens its address";
             EXPECT_EQ(d.game->activePlayerManager->playerStatus, flonkit::PlayerStatus::Idle)
                 << "the click did not release the ball";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopGame d(c.launchesBefore);
        c.setUp(d);
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_FALSE(d.ClickOn(c.button)) << "the game saw the click";
        c.check(d);
    }
}

}  // namespace
