// The ads SDK as a desktop player meets it: house adverts drawn in the game's window. A banner
// along the window's bottom edge (in the bar under the game's picture where the window has
// one, over the picture's bottom otherwise) that opens its address when clicked; a full-screen
// interstitial with a close button; a rewarded "video" with a countdown that pays out when it
// runs to its end and not when closed early. Start-up and load latencies and whether loads
// fill are configured; every wait counts in unscaled frame time, so a paused game does not
// hold an advert up and headless tests never read the wall clock.
// Needs a URL opener (openUrl) to follow a banner click; without one the click is only taken.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "platform/ads/Ads.h"
#include "platform/core/Overlay.h"

namespace platform {

struct DesktopAdsConfig {
    // Whether a load brings an advert. Counted for each format on its own.
    struct Fill {
        enum class Kind { Always, Never, FailThenFill };
        Kind kind = Kind::Always;
        int failures = 0;  // FailThenFill: loads that fail before the first that fills
        static Fill Always() { return {}; }
        static Fill Never() { return {Kind::Never, 0}; }
        static Fill FailThenFill(int failures) { return {Kind::FailThenFill, failures}; }
    };

    float startSeconds = 0.5f;  // from Initialize to the start-up report
    float loadSeconds = 1;      // from a load to its answer
    Fill fill;
    AdsFailure failure = AdsFailure::NoFill;  // what a load that does not fill reports
    float videoSeconds = 5;     // the rewarded video's length
    std::string rewardType = "Reward";
    double rewardAmount = 1;
    // House adverts: harmless placeholders unless the configuration says otherwise.
    std::string bannerText = "Our other games: have a look";
    std::string bannerAddress = "https://example.com/";
    std::string interstitialTitle = "Our other games";
    std::string interstitialText = "A house advert stands in for the ad network";
};

class DesktopAds final : public Ads {
public:
    DesktopAds(engine::Engine& engine, DesktopAdsConfig config = {});
    ~DesktopAds() override;

    // Follows a banner click (the platform's URL opener); may be empty.
    std::function<void(const std::string& address)> openUrl;

    // What is on screen, for tests.
    enum class FullScreen { None, Interstitial, RewardedVideo };
    FullScreen Showing() const { return showing_ ? showing_->what : FullScreen::None; }
    bool BannerUp() const;
    // Seconds the rewarded video has left to play (0 when none plays).
    float VideoSecondsLeft() const;
    // What it keeps track of: banner views, and loads whose answer is still to come.
    std::size_t TrackedBanners() const { return banners_.size(); }
    std::size_t PendingLoads() const { return pending_.size(); }
    int Activations() const { return activations_; }

    // Where things are on a window of `screen` pixels (from the bottom-left).
    engine::PixelRect BannerRect(engine::Vector2 screen) const;
    engine::PixelRect CloseButtonRect(engine::Vector2 screen) const;

protected:
    void StartUp() override;
    void LoadBanner(AdHandle banner, const std::string& adUnitId) override;
    void ShowBanner(AdHandle banner, bool shown) override;
    void DestroyBanner(AdHandle banner) override;
    void LoadInterstitial(AdHandle interstitial, const std::string& adUnitId) override;
    void ShowInterstitial(AdHandle interstitial) override;
    void DestroyInterstitial(AdHandle interstitial) override;
    void LoadRewardedVideo(AdHandle load, const std::string& adUnitId) override;
    void ShowRewardedVideo(AdHandle load) override;
    void InitializeSocial() override;
    void ActivateApp() override;

private:
    class Window;
    enum class Format { Banner, Interstitial, Rewarded };
    struct Pending {
        Format format;
        AdHandle handle;
        float secondsLeft;
    };
    struct BannerState {
        bool loaded = false;
        bool shown = false;
    };
    struct Shown {
        FullScreen what;
        AdHandle handle;
        float seconds = 0;  // how long it has been up
    };

    void Load(Format format, AdHandle handle);
    void Advance(float seconds);
    void Resolve(const Pending& load);
    void CloseFullScreen();
    void ClickBanner();
    // The game's picture on this window: the main camera's viewport, or the whole window.
    engine::PixelRect Picture(engine::Vector2 screen) const;
    const BannerState* CurrentBanner() const;
    // Whether frames are shown anywhere (not headless).
    bool Presents();

    DesktopAdsConfig config_;
    std::optional<float> startingIn_;
    bool started_ = false;
    std::vector<Pending> pending_;
    std::map<Format, int> resolved_;  // loads answered, by format
    std::map<AdHandle, BannerState> banners_;
    std::map<AdHandle, bool> interstitialsLoaded_;
    AdHandle rewardedLoaded_ = 0;
    std::optional<Shown> showing_;
    int activations_ = 0;
    std::unique_ptr<Window> window_;
};

}  // namespace platform
