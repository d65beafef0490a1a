/*
 * Loads three advert formats through the ads SDK and keeps them loaded by reacting to its events.
 * Start initialises the SDK, whose report leads to OnAdsInitialized and the first requests; after
 * that, the failure and close handlers start delayed routines that issue the same requests again.
 * Showing is separate: the game calls in, and an advert that is not loaded is skipped.
 * Interstitials and rewards share lastInterstitialShowTime, so a paid reward also puts off the
 * next interstitial.
 */
#include "game/services/AdmobManager.h"

#include <climits>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/Weak.h"
#include "game/core/GameManager.h"
#include "game/course/GemManager.h"
#include "game/services/SoundManager.h"

namespace flonkit {

namespace {
// Registers `Method` of `manager` on `event` exactly once, however often the manager is set up.
template <auto Method, class Event>
void Register(Event& event, AdmobManager* manager) {
    // Removing first means a handler left from an earlier set-up is not added beside itself.
    event.template Remove<Method>(manager);
    event.template Add<Method>(manager);
}

// The balance stops at the largest count a stored integer holds.
int AddSaturating(int count, int more) { return count > INT_MAX - more ? INT_MAX : count + more; }
}  // namespace

platform::Ads* AdmobManager::Sdk() const { return GetEngine().GetSystem<platform::Ads>(); }

void AdmobManager::Awake() {
    // The interval counts from creation, so no interstitial can appear in the first 46 s even if
    // one has loaded.
    lastInterstitialShowTime = GetEngine().GetClock().UtcNow();
    interstitialInterval = std::chrono::seconds{46};
}

void AdmobManager::Start() {
    platform::Ads* ads = Sdk();
    if (!ads) return;
    FBActivate();
    // The SDK may report after this manager has gone (a test's scene torn down): it then does nothing.
    ads->Initialize([self = engine::Weak<AdmobManager>(this)](const platform::InitializationStatus& status) {
        if (AdmobManager* manager = self.Get()) manager->OnAdsInitialized(status);
    });
}

void AdmobManager::OnDestroy() {
    // The SDK outlives the scene's objects: leave none of this manager's handlers on its events.
    if (bannerView) {
        bannerView->OnAdFailedToLoad.Remove<&AdmobManager::HandleOnAdFailedToLoad>(this);
        bannerView->OnAdLoaded.Remove<&AdmobManager::HandleOnAdLoaded>(this);
    }
    if (interstitial) {
        interstitial->OnAdFailedToLoad.Remove<&AdmobManager::HandleOnInterstitialAdFailedToLoad>(this);
        interstitial->OnAdClosed.Remove<&AdmobManager::HandleOnInterstitialAdClosed>(this);
    }
    // Still null if the manager goes before the SDK has reported its start-up, hence the test.
    if (rewardBasedVideo) {
        rewardBasedVideo->OnAdFailedToLoad.Remove<&AdmobManager::HandleRewardBasedVideoFailedToLoad>(this);
        rewardBasedVideo->OnAdRewarded.Remove<&AdmobManager::HandleRewardBasedVideoRewarded>(this);
        rewardBasedVideo->OnAdClosed.Remove<&AdmobManager::HandleRewardBasedVideoClosed>(this);
    }
}

// Needs an installed ads SDK, which Start has checked before calling.
void AdmobManager::FBActivate() {
    platform::SocialSdk& social = Sdk()->Social();
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    // The callback asks again whether the SDK is initialised, so an Init that did not succeed
    // activates nothing. It captures the social SDK and not this manager, so it does not depend on
    // the manager still existing.
    social.Init([&social] {
        if (social.IsInitialized()) social.ActivateApp();
    });
}

void AdmobManager::OnAdsInitialized(const platform::InitializationStatus&) {
    RequestBanner();
    RequestInterstitial();
    // Must be stored before RequestRewardBasedVideo below, which returns at once while this
    // pointer is null. The handlers go on before the load so that its outcome finds them
    // registered.
    rewardBasedVideo = Sdk()->RewardBasedVideo();
    Register<&AdmobManager::HandleRewardBasedVideoFailedToLoad>(rewardBasedVideo->OnAdFailedToLoad, this);
    Register<&AdmobManager::HandleRewardBasedVideoRewarded>(rewardBasedVideo->OnAdRewarded, this);
    Register<&AdmobManager::HandleRewardBasedVideoClosed>(rewardBasedVideo->OnAdClosed, this);
    RequestRewardBasedVideo();
}

void AdmobManager::RequestBanner() {
    platform::Ads* ads = Sdk();
    if (!ads) return;
    // A repeated request replaces the banner: the earlier view is destroyed before a new one is
    // created. The events belong to the view, so the handlers are registered again on each new
    // one, and before LoadAd so that its result is not missed.
    if (bannerView) {
        ads->Destroy(*bannerView);
        bannerView = nullptr;
    }
    bannerView = &ads->CreateBannerView(bannerAdUnitId, platform::AdSize::SmartBanner, platform::AdPosition::Bottom);
    Register<&AdmobManager::HandleOnAdFailedToLoad>(bannerView->OnAdFailedToLoad, this);
    Register<&AdmobManager::HandleOnAdLoaded>(bannerView->OnAdLoaded, this);
    bannerView->LoadAd(platform::AdRequest{});
    engine::Log().debug("Banner requested");
}

void AdmobManager::RequestInterstitial() {
    platform::Ads* ads = Sdk();
    if (!ads) return;
    // Each request makes a new interstitial, so the previous one, closed or failed, is destroyed
    // here and its handlers are registered afresh on the replacement.
    if (interstitial) {
        ads->Destroy(*interstitial);
        interstitial = nullptr;
    }
    interstitial = &ads->CreateInterstitial(interstitialAdUnitId);
    Register<&AdmobManager::HandleOnInterstitialAdFailedToLoad>(interstitial->OnAdFailedToLoad, this);
    Register<&AdmobManager::HandleOnInterstitialAdClosed>(interstitial->OnAdClosed, this);
    interstitial->LoadAd(platform::AdRequest{});
}

void AdmobManager::RequestRewardBasedVideo() {
    // Only once the SDK's start-up has handed over its rewarded-video object.
    if (!rewardBasedVideo) return;
    // Unlike the other two formats, the same object is loaded again each time, so the handlers
    // added at start-up keep serving it.
    rewardBasedVideo->LoadAd(platform::AdRequest{}, rewardedAdUnitId);
}

bool AdmobManager::IsInterstitialTime() const {
    if (!interstitial || !interstitial->IsLoaded()) return false;
    // The comparison is strict: with the last one at 12:00:00, 12:00:46 is still too early and
    // 12:00:47 is late enough.
    return lastInterstitialShowTime + interstitialInterval < GetEngine().GetClock().UtcNow();
}

void AdmobManager::ShowInterstitialIfItIsTime() {
    // One clock reading serves both the test and the new show time.
    engine::DateTime now = GetEngine().GetClock().UtcNow();
    if (!(lastInterstitialShowTime + interstitialInterval < now)) return;
    if (!interstitial || !interstitial->IsLoaded()) return;
    // The taps that close the advert must not press the game-over screen's buttons.
    if (gameOverButtonLock) *gameOverButtonLock = 2.0f;
    // Set only once the advert is certain to be requested for display. If none was loaded, the
    // method has already returned with the old time, so the next call can show one without waiting
    // another 46 s.
    lastInterstitialShowTime = now;
    interstitial->Show();
}

bool AdmobManager::IsIncentivizedAdAvailable() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

void AdmobManager::PlayIncentivizedAd(IncentivizedType type) {
    if (!rewardBasedVideo || !rewardBasedVideo->IsLoaded()) return;
    // Recorded before Show because GiveReward reads it when the SDK reports the reward.
    activeIncentivizedType = type;
    rewardBasedVideo->Show();
}

void AdmobManager::GiveReward() {
    // Comes before the game manager test, so the 46 s start again even when there is no game to
    // pay the reward to.
    lastInterstitialShowTime = GetEngine().GetClock().UtcNow();
    GameManager* game = GameManager::Current;
    if (!game) return;
    if (activeIncentivizedType == IncentivizedType::ExtraLife) {
        game->Revive();
    } else if (activeIncentivizedType == IncentivizedType::EarnCurrency) {
        // A balance of 250 becomes 350; one of INT_MAX - 40 becomes INT_MAX, since AddSaturating
        // compares before adding and the sum cannot overflow.
        if (game->gemManager) game->gemManager->SetGemCount(AddSaturating(game->gemManager->GemCount(), 100));
    }
    if (game->soundManager) StartRoutine(game->soundManager->PlaySoundWithDelay(0.5f, "buy", 0.25f));
}

// The wait also moves the request out of the SDK's event: RequestBanner destroys the view whose
// failure was being reported, and by then that handler has returned. The same holds for the
// interstitial's routine.
engine::Routine AdmobManager::RequestBannerWithDelay(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    RequestBanner();
}

engine::Routine AdmobManager::RequestInterstitialWithDelay(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    RequestInterstitial();
}

engine::Routine AdmobManager::RequestRewardedWithDelay(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    RequestRewardBasedVideo();
}

void AdmobManager::HandleOnAdLoaded(const platform::Ad&, const platform::EventArgs&) {
    engine::Log().debug("Banner Ad Loaded. ");
    // The banner appears from here, once its content has loaded, and again after each replacement
    // loads.
    if (bannerView) bannerView->Show();
}

void AdmobManager::HandleOnAdFailedToLoad(const platform::Ad&, const platform::AdFailedToLoadEventArgs&) {
    engine::Log().debug("Failed to load banner ad.");
    StartRoutine(RequestBannerWithDelay(10));
}

void AdmobManager::HandleOnInterstitialAdFailedToLoad(const platform::Ad&, const platform::AdFailedToLoadEventArgs&) {
    StartRoutine(RequestInterstitialWithDelay(10));
}

// An interstitial is good for one showing, so closing it is what starts the loading of the next.
void AdmobManager::HandleOnInterstitialAdClosed(const platform::Ad&, const platform::EventArgs&) {
    StartRoutine(RequestInterstitialWithDelay(10));
}

void AdmobManager::HandleRewardBasedVideoFailedToLoad(const platform::Ad&, const platform::AdFailedToLoadEventArgs&) {
    StartRoutine(RequestRewardedWithDelay(10));
}

// The reward is paid on this event and not on closing, so a video closed without it pays nothing.
// The SDK's own reward value is not read; GiveReward decides by activeIncentivizedType.
void AdmobManager::HandleRewardBasedVideoRewarded(const platform::Ad&, const platform::Reward&) { GiveReward(); }

void AdmobManager::HandleRewardBasedVideoClosed(const platform::Ad&, const platform::EventArgs&) {
    StartRoutine(RequestRewardedWithDelay(10));
}

}  // namespace flonkit
