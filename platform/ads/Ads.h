// Advertising through the platform's mobile ads SDK: a banner along the bottom of the screen,
// full-screen interstitials and rewarded videos, each loaded ahead of time and reporting its
// load, failure, opening, reward and close through events; and the social SDK, which the game
// only tells that the application was activated.
//
// Limits: nothing exists before the SDK has reported its start-up. The rewarded-video object
// is offered once per application, from the first start-up report on (null before); banner
// views and interstitials are made and destroyed by the game, each one numbered by this
// interface (1, 2, 3... with every load of the rewarded video), so the numbers are the same in
// a replay. Answers for a view already destroyed, or for an older load, are dropped.
// Showing something that has not loaded does nothing.
//
// Depends on: the mailbox (every event is raised from an answer delivered at the start of a
// frame, never from another thread or in mid-frame). Implementations: DesktopAds (house ads
// drawn in the game's window), ScriptedAds (tests and replays).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Service.h"

namespace platform {

enum class AdsFailure {
    NoFill,          // the network had no advert to give
    NotStarted,      // asked for before the SDK reported its start-up
    NetworkError,    // the request did not reach the network
    InvalidRequest,  // the unit identifier is not one of the account's
    Internal,        // anything else the SDK reports
};
std::string_view ToString(AdsFailure failure);
std::optional<AdsFailure> AdsFailureFromString(std::string_view text);

using AdHandle = std::int64_t;

// An ad request. The game's carry no targeting, keywords or test devices.
struct AdRequest {};
// The full-width banner: the screen's width, a height the SDK chooses for the device.
enum class AdSize { SmartBanner };
enum class AdPosition { Bottom };

struct InitializationStatus {
    bool ready = true;  // the SDK reports its status whatever it is; the game does not read it
};
struct EventArgs {};
struct AdFailedToLoadEventArgs {
    AdsFailure failure = AdsFailure::Internal;
    std::string message;
};
struct Reward {
    std::string type;
    double amount = 0;
};

class Ads;

// What every format has: its number, its unit and whether an advert is loaded and unshown.
class Ad {
public:
    Ad(Ads& ads, AdHandle handle, std::string adUnitId) : ads_(ads), handle_(handle), adUnitId_(std::move(adUnitId)) {}
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;
    virtual ~Ad() = default;

    AdHandle Handle() const { return handle_; }
    const std::string& AdUnitId() const { return adUnitId_; }
    bool IsLoaded() const { return loaded_; }

    Event<const Ad&, const EventArgs&> OnAdLoaded;
    Event<const Ad&, const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
    Event<const Ad&, const EventArgs&> OnAdOpening;  // shown full-screen, or the banner was clicked
    Event<const Ad&, const EventArgs&> OnAdClosed;

protected:
    friend class Ads;
    Ads& ads_;
    AdHandle handle_;
    std::string adUnitId_;
    bool loaded_ = false;
};

// A banner view: loads into itself, and shows once told (again after every later load).
class BannerView final : public Ad {
public:
    BannerView(Ads& ads, AdHandle handle, std::string adUnitId, AdSize size, AdPosition position)
        : Ad(ads, handle, std::move(adUnitId)), size_(size), position_(position) {}
    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    AdSize Size() const { return size_; }
    AdPosition Position() const { return position_; }

private:
    AdSize size_;
    AdPosition position_;
};

class InterstitialAd final : public Ad {
public:
    using Ad::Ad;
    void LoadAd(const AdRequest& request);
    // Full-screen until the player closes it; does nothing unless loaded.
    void Show();
};

// The application's one rewarded-video object. Each load is a request of its own number.
class RewardBasedVideoAd final : public Ad {
public:
    explicit RewardBasedVideoAd(Ads& ads) : Ad(ads, 0, {}) {}
    void LoadAd(const AdRequest& request, std::string adUnitId);
    // Full-screen until it has played or the player closes it; does nothing unless loaded.
    void Show();
    // The handle of the latest load (0 before the first).
    AdHandle LoadHandle() const { return handle_; }

    Event<const Ad&, const EventArgs&> OnAdStarted;
    // Watched far enough to pay out; comes before OnAdClosed.
    Event<const Ad&, const Reward&> OnAdRewarded;
};

// The social SDK, used only to report that the application was activated.
class SocialSdk {
public:
    explicit SocialSdk(Ads& ads) : ads_(ads) {}
    bool IsInitialized() const { return initialized_; }
    // `onInitComplete` runs when the SDK has tried; IsInitialized says whether it succeeded.
    void Init(std::function<void()> onInitComplete);
    void ActivateApp();

private:
    friend class Ads;
    Ads& ads_;
    std::function<void()> onInitComplete_;
    bool initialized_ = false;
};

class Ads : public Service {
public:
    explicit Ads(engine::Engine& engine) : Service(engine, "ads"), social_(*this) {}

    // Starts the SDK; `onComplete` runs at every start-up report (a second report runs it again).
    void Initialize(std::function<void(const InitializationStatus&)> onComplete);
    bool Started() const { return started_; }

    // Views and interstitials live until destroyed (or until the service goes); their events go
    // with them, and answers still on their way for them are dropped.
    BannerView& CreateBannerView(std::string adUnitId, AdSize size, AdPosition position);
    void Destroy(BannerView& banner);
    InterstitialAd& CreateInterstitial(std::string adUnitId);
    void Destroy(InterstitialAd& interstitial);
    // Null until the SDK has reported its start-up.
    RewardBasedVideoAd* RewardBasedVideo() { return rewarded_.get(); }

    SocialSdk& Social() { return social_; }

    std::size_t LiveBannerViews() const { return banners_.size(); }
    std::size_t LiveInterstitials() const { return interstitials_.size(); }

    // The answers the implementations give, as Answer::event; the number is the handle of the
    // view, interstitial or load they concern.
    static constexpr const char* kStarted = "started";                      // number: 1 ready, 0 not
    static constexpr const char* kSocialInitialized = "social.initialized";  // number: 1 done, 0 failed
    static constexpr const char* kBannerLoaded = "banner.loaded";
    static constexpr const char* kBannerFailed = "banner.failed";  // text: the AdsFailure's name
    static constexpr const char* kBannerClicked = "banner.clicked";
    static constexpr const char* kInterstitialLoaded = "interstitial.loaded";
    static constexpr const char* kInterstitialFailed = "interstitial.failed";
    static constexpr const char* kInterstitialOpened = "interstitial.opened";
    static constexpr const char* kInterstitialClosed = "interstitial.closed";
    static constexpr const char* kRewardedLoaded = "rewarded.loaded";
    static constexpr const char* kRewardedFailed = "rewarded.failed";
    static constexpr const char* kRewardedOpened = "rewarded.opened";
    static constexpr const char* kRewardedStarted = "rewarded.started";
    static constexpr const char* kRewardedRewarded = "rewarded.rewarded";  // text: "<amount> <type>"
    static constexpr const char* kRewardedClosed = "rewarded.closed";

protected:
    // The requests as an implementation serves them, numbers already given. None may raise an
    // event or call back: they answer through Answer(), now or later, from any thread.
    virtual void StartUp() = 0;
    virtual void LoadBanner(AdHandle banner, const std::string& adUnitId) = 0;
    virtual void ShowBanner(AdHandle banner, bool shown) = 0;
    virtual void DestroyBanner(AdHandle banner) = 0;
    virtual void LoadInterstitial(AdHandle interstitial, const std::string& adUnitId) = 0;
    virtual void ShowInterstitial(AdHandle interstitial) = 0;
    virtual void DestroyInterstitial(AdHandle interstitial) = 0;
    virtual void LoadRewardedVideo(AdHandle load, const std::string& adUnitId) = 0;
    virtual void ShowRewardedVideo(AdHandle load) = 0;
    virtual void InitializeSocial() = 0;
    virtual void ActivateApp() = 0;

    void Receive(const platform::Answer& answer) final;

private:
    friend class BannerView;
    friend class InterstitialAd;
    friend class RewardBasedVideoAd;
    friend class SocialSdk;

    AdHandle NextHandle() { return ++lastHandle_; }
    // The format an answer concerns, if it is still there and the answer is its latest.
    Ad* Addressee(std::string_view format, AdHandle handle);

    std::function<void(const InitializationStatus&)> onInitialized_;
    bool started_ = false;
    AdHandle lastHandle_ = 0;
    std::map<AdHandle, std::unique_ptr<BannerView>> banners_;
    std::map<AdHandle, std::unique_ptr<InterstitialAd>> interstitials_;
    std::unique_ptr<RewardBasedVideoAd> rewarded_;
    SocialSdk social_;
    bool receiving_ = false;
    std::vector<std::unique_ptr<Ad>> leaving_;  // destroyed while their event was raised
};

}  // namespace platform
