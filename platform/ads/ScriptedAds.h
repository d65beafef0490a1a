// The ads SDK for tests and replays: notes every request the game makes, in order, and answers
// only when the test says so. Answers reach the game at the start of the next frame, so a test
// can hold one back and release it at the frame it chooses. It never answers on its own: a
// service that was never told to start up is one that never comes up.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ads/Ads.h"

namespace platform {

struct AdsRequest {
    enum class Kind {
        StartUp,
        LoadBanner,
        ShowBanner,
        HideBanner,
        DestroyBanner,
        LoadInterstitial,
        ShowInterstitial,
        DestroyInterstitial,
        LoadRewardedVideo,
        ShowRewardedVideo,
        InitializeSocial,
        ActivateApp,
    };
    Kind kind;
    AdHandle handle = 0;
    std::string adUnitId;
};

class ScriptedAds final : public Ads {
public:
    using Kind = AdsRequest::Kind;
    explicit ScriptedAds(engine::Engine& engine) : Ads(engine) {}

    std::vector<AdsRequest> requests;

    int Count(Kind kind) const {
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](auto& r) { return r.kind == kind; }));
    }
    // The handle of the latest request of this kind, or 0.
    AdHandle Last(Kind kind) const {
        for (auto r = requests.rbegin(); r != requests.rend(); ++r)
            if (r->kind == kind) return r->handle;
        return 0;
    }

    // Answers, delivered at the start of the next frame.
    void FinishStartUp(bool ready = true) { Answer(kStarted, ready ? 1 : 0); }
    void FinishSocialInit(bool succeeded = true) { Answer(kSocialInitialized, succeeded ? 1 : 0); }
    void FinishLoading(AdHandle handle) { Answer(Format(handle) + ".loaded", handle); }
    void FailLoading(AdHandle handle, AdsFailure failure = AdsFailure::NoFill) {
        Answer(Format(handle) + ".failed", handle, std::string(ToString(failure)));
    }
    void ClickBanner(AdHandle banner) { Answer(kBannerClicked, banner); }
    // A full-screen advert came up (interstitial, or a rewarded video starting to play).
    void Open(AdHandle handle) {
        std::string format = Format(handle);
        Answer(format + ".opened", handle);
        if (format == "rewarded") Answer(kRewardedStarted, handle);
    }
    void PayOut(AdHandle load, Reward reward = {"Reward", 1}) {
        Answer(kRewardedRewarded, load, std::to_string(static_cast<long long>(reward.amount)) + " " + reward.type);
    }
    void Close(AdHandle handle) { Answer(Format(handle) + ".closed", handle); }
    // A rewarded video played to its end: it pays out, then closes.
    void WatchToEnd(AdHandle load) {
        PayOut(load);
        Close(load);
    }
    // Anything at all, e.g. an answer for a request that was never made.
    void Say(std::string event, AdHandle number = 0, std::string text = {}) {
        Answer(std::move(event), number, std::move(text));
    }

protected:
    void StartUp() override { Note(Kind::StartUp); }
    void LoadBanner(AdHandle banner, const std::string& unit) override { Note(Kind::LoadBanner, banner, unit); }
    void ShowBanner(AdHandle banner, bool shown) override { Note(shown ? Kind::ShowBanner : Kind::HideBanner, banner); }
    void DestroyBanner(AdHandle banner) override { Note(Kind::DestroyBanner, banner); }
    void LoadInterstitial(AdHandle h, const std::string& unit) override { Note(Kind::LoadInterstitial, h, unit); }
    void ShowInterstitial(AdHandle h) override { Note(Kind::ShowInterstitial, h); }
    void DestroyInterstitial(AdHandle h) override { Note(Kind::DestroyInterstitial, h); }
    void LoadRewardedVideo(AdHandle load, const std::string& unit) override { Note(Kind::LoadRewardedVideo, load, unit); }
    void ShowRewardedVideo(AdHandle load) override { Note(Kind::ShowRewardedVideo, load); }
    void InitializeSocial() override { Note(Kind::InitializeSocial); }
    void ActivateApp() override { Note(Kind::ActivateApp); }

private:
    void Note(Kind kind, AdHandle handle = 0, std::string unit = {}) { requests.push_back({kind, handle, std::move(unit)}); }
    // Which format a handle was loaded as ("" when it never was).
    std::string Format(AdHandle handle) const {
        for (auto& r : requests)
            if (r.handle == handle) {
                if (r.kind == Kind::LoadBanner) return "banner";
                if (r.kind == Kind::LoadInterstitial) return "interstitial";
                if (r.kind == Kind::LoadRewardedVideo) return "rewarded";
            }
        return "";
    }
};

}  // namespace platform
