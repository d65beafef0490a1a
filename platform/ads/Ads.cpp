/*
 * Turns the game's advert calls into numbered requests to an implementation, and the
 * implementation's answers back into events. A request goes out through the virtual methods with
 * its handle. The answer comes back to Receive, which splits its name into format and happening,
 * finds the object by handle and raises the matching event. All formats draw on one counter, so a
 * number belongs to a single view, interstitial or rewarded load.
 */
#include "platform/ads/Ads.h"

#include <array>
#include <charconv>
#include <utility>

#include "engine/log/Log.h"

namespace platform {

namespace {
constexpr std::array<std::pair<AdsFailure, std::string_view>, 5> kFailureNames{{
    {AdsFailure::NoFill, "NoFill"},
    {AdsFailure::NotStarted, "NotStarted"},
    {AdsFailure::NetworkError, "NetworkError"},
    {AdsFailure::InvalidRequest, "InvalidRequest"},
    {AdsFailure::Internal, "Internal"},
}};

// "<amount> <type>", as the implementations answer a payout.
Reward ParseReward(std::string_view text) {
    // "10 gold coins" gives amount 10 and type "gold coins", since only the first blank splits.
    // Without a blank the type stays empty, and an amount that cannot be read or does not fit a
    // double stays 0.
    Reward reward;
    auto blank = text.find(' ');
    std::string_view amount = text.substr(0, blank);
    double value = 0;
    if (std::from_chars(amount.data(), amount.data() + amount.size(), value).ec == std::errc()) reward.amount = value;
    if (blank != std::string_view::npos) reward.type = std::string(text.substr(blank + 1));
    return reward;
}
}  // namespace

std::string_view ToString(AdsFailure failure) {
    for (auto& [kind, name] : kFailureNames)
        if (kind == failure) return name;
    return "Internal";
}

std::optional<AdsFailure> AdsFailureFromString(std::string_view text) {
    for (auto& [kind, name] : kFailureNames)
        if (name == text) return kind;
    return std::nullopt;
}

// Banner calls go straight through: unlike the full-screen formats, Show does not wait for
// loaded_.
void BannerView::LoadAd(const AdRequest&) { ads_.LoadBanner(handle_, adUnitId_); }
void BannerView::Show() { ads_.ShowBanner(handle_, true); }
void BannerView::Hide() { ads_.ShowBanner(handle_, false); }

void InterstitialAd::LoadAd(const AdRequest&) {
    loaded_ = false;
    ads_.LoadInterstitial(handle_, adUnitId_);
}

void InterstitialAd::Show() {
    if (!loaded_) return;
    loaded_ = false;  // an interstitial is shown once
    ads_.ShowInterstitial(handle_);
}

void RewardBasedVideoAd::LoadAd(const AdRequest&, std::string adUnitId) {
    // A new load replaces whatever the last one brought.
    loaded_ = false;
    adUnitId_ = std::move(adUnitId);
    // The object takes a new number at each load, which is how late answers are told apart. If the
    // loads were 4 and then 5, an answer for 4 no longer matches and is dropped.
    handle_ = ads_.NextHandle();
    ads_.LoadRewardedVideo(handle_, adUnitId_);
}

void RewardBasedVideoAd::Show() {
    if (!loaded_) return;
    loaded_ = false;
    ads_.ShowRewardedVideo(handle_);
}

void SocialSdk::Init(std::function<void()> onInitComplete) {
    // Stored before the request goes out, so the handler is in place when the answer arrives. A
    // later Init replaces it.
    onInitComplete_ = std::move(onInitComplete);
    ads_.InitializeSocial();
}

void SocialSdk::ActivateApp() { ads_.ActivateApp(); }

void Ads::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    onInitialized_ = std::move(onComplete);
    StartUp();
}

BannerView& Ads::CreateBannerView(std::string adUnitId, AdSize size, AdPosition position) {
    AdHandle handle = NextHandle();
    auto& banner = banners_[handle];
    // The map owns the view through a pointer, so the returned reference stays valid while other
    // views come and go.
    banner = std::make_unique<BannerView>(*this, handle, std::move(adUnitId), size, position);
    return *banner;
}

void Ads::Destroy(BannerView& banner) {
    auto found = banners_.find(banner.Handle());
    // A second Destroy during the same event finds no entry and does nothing, because the view in
    // leaving_ is still alive to be asked for its handle.
    if (found == banners_.end()) return;
    DestroyBanner(banner.Handle());
    // A handler may destroy the view whose event is being raised: it goes after the event.
    if (receiving_) leaving_.push_back(std::move(found->second));
    banners_.erase(found);
}

InterstitialAd& Ads::CreateInterstitial(std::string adUnitId) {
    AdHandle handle = NextHandle();
    auto& interstitial = interstitials_[handle];
    interstitial = std::make_unique<InterstitialAd>(*this, handle, std::move(adUnitId));
    return *interstitial;
}

void Ads::Destroy(InterstitialAd& interstitial) {
    auto found = interstitials_.find(interstitial.Handle());
    if (found == interstitials_.end()) return;
    DestroyInterstitial(interstitial.Handle());
    if (receiving_) leaving_.push_back(std::move(found->second));
    interstitials_.erase(found);
}

Ad* Ads::Addressee(std::string_view format, AdHandle handle) {
    if (format == "banner") {
        auto found = banners_.find(handle);
        return found == banners_.end() ? nullptr : found->second.get();
    }
    if (format == "interstitial") {
        auto found = interstitials_.find(handle);
        return found == interstitials_.end() ? nullptr : found->second.get();
    }
    if (format == "rewarded" && rewarded_ && rewarded_->LoadHandle() == handle) return rewarded_.get();
    return nullptr;
}

void Ads::Receive(const platform::Answer& answer) {
    const std::string& event = answer.event;
    if (event == kStarted) {
        started_ = true;
        // Made before the handler runs, so the handler can already use it. A repeated start-up
        // report keeps the same object and its registered handlers.
        if (!rewarded_) rewarded_ = std::make_unique<RewardBasedVideoAd>(*this);
        if (onInitialized_) {
            auto complete = onInitialized_;  // the handler may initialise again
            complete(InitializationStatus{answer.number != 0});
        }
        return;
    }
    // This name contains a dot too, so it must be matched before the split below, which would take
    // "social" for an advert format.
    if (event == kSocialInitialized) {
        social_.initialized_ = answer.number != 0;
        if (social_.onInitComplete_) {
            // Copied because the handler may call Init again, which would replace the function
            // while it runs.
            auto complete = social_.onInitComplete_;
            complete();
        }
        return;
    }
    auto dot = event.find('.');
    if (dot == std::string::npos) return;
    std::string_view format = std::string_view(event).substr(0, dot);
    std::string_view what = std::string_view(event).substr(dot + 1);
    Ad* ad = Addressee(format, answer.number);
    if (!ad) {
        engine::Log().debug("ads: {} for {} #{}, which is gone or was never made", what, format, answer.number);
        return;
    }
    receiving_ = true;
    if (what == "loaded") {
        // Set before the event is raised, so a handler may call Show at once.
        ad->loaded_ = true;
        ad->OnAdLoaded.Raise(*ad, EventArgs{});
    } else if (what == "failed") {
        ad->loaded_ = false;
        // An unknown failure name becomes Internal, while the message keeps the text as it came.
        AdFailedToLoadEventArgs args{AdsFailureFromString(answer.text).value_or(AdsFailure::Internal), answer.text};
        ad->OnAdFailedToLoad.Raise(*ad, args);
    } else if (what == "clicked" || what == "opened") {
        // A clicked banner and an opened full-screen advert raise the same event.
        ad->OnAdOpening.Raise(*ad, EventArgs{});
    } else if (what == "started" && ad == rewarded_.get()) {
        rewarded_->OnAdStarted.Raise(*ad, EventArgs{});
    } else if (what == "rewarded" && ad == rewarded_.get()) {
        rewarded_->OnAdRewarded.Raise(*ad, ParseReward(answer.text));
    } else if (what == "closed") {
        ad->OnAdClosed.Raise(*ad, EventArgs{});
    }
    receiving_ = false;
    // Views destroyed by a handler are freed only now, when neither `ad` nor its event is used any
    // more.
    leaving_.clear();
}

}  // namespace platform
