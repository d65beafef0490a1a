// The game's adverts: a banner kept up from start-up on, an interstitial after a scoring run
// at most once every 46 s, and rewarded videos that pay an extra life or 100 gems. Every format
// is loaded ahead and reloaded 10 s of game time after it closes or fails. At start-up it also
// tells the social SDK that the application was activated. It reaches the ads SDK through
// platform::Ads only, and stores nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/time/DateTime.h"
#include "platform/ads/Ads.h"

namespace flonkit {

// What a rewarded video pays for. 0 (no member) means none has been started yet.
enum class IncentivizedType : std::int32_t {
    ExtraLife = 1,
    EarnCurrency = 2,
};

class AdmobManager final : public engine::Behaviour {
public:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowInterstitialIfItIsTime();
    bool IsIncentivizedAdAvailable() const;
    void PlayIncentivizedAd(IncentivizedType type);
    bool IsInterstitialTime() const;

    void FBActivate();
    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    void GiveReward();
    engine::Routine RequestBannerWithDelay(float seconds);
    engine::Routine RequestInterstitialWithDelay(float seconds);
    engine::Routine RequestRewardedWithDelay(float seconds);

    // Handlers registered with the ads SDK's events.
    void HandleOnAdLoaded(const platform::Ad& sender, const platform::EventArgs& args);
    void HandleOnAdFailedToLoad(const platform::Ad& sender, const platform::AdFailedToLoadEventArgs& args);
    void HandleOnInterstitialAdFailedToLoad(const platform::Ad& sender, const platform::AdFailedToLoadEventArgs& args);
    void HandleOnInterstitialAdClosed(const platform::Ad& sender, const platform::EventArgs& args);
    void HandleRewardBasedVideoFailedToLoad(const platform::Ad& sender, const platform::AdFailedToLoadEventArgs& args);
    void HandleRewardBasedVideoRewarded(const platform::Ad& sender, const platform::Reward& args);
    void HandleRewardBasedVideoClosed(const platform::Ad& sender, const platform::EventArgs& args);

    engine::DateTime lastInterstitialShowTime{};
    std::chrono::milliseconds interstitialInterval{0};
    platform::BannerView* bannerView = nullptr;
    platform::InterstitialAd* interstitial = nullptr;
    platform::RewardBasedVideoAd* rewardBasedVideo = nullptr;
    IncentivizedType activeIncentivizedType = static_cast<IncentivizedType>(0);

    // The ad units, set by the scene from the build's configuration.
    std::string bannerAdUnitId;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;

    // The game-over screen's buttonLock, which an interstitial raises so that the taps closing
    // it do not reach the screen; set by the scene once that screen exists (null: skipped).
    float* gameOverButtonLock = nullptr;

private:
    // The SDK's start-up report.
    void OnAdsInitialized(const platform::InitializationStatus& status);
    // The ads SDK, or null when none is installed.
    platform::Ads* Sdk() const;
};

}  // namespace flonkit
