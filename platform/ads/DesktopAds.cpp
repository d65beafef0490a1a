/*
 * Plays the part of an ad network inside the game's own window. A load waits in a queue that frame
 * time runs down, is then answered as filled or failed by the configured rule, and if filled
 * leaves a loaded mark that showing an advert depends on. The nested overlay is both the clock and
 * the face: its tick advances the waits, while its drawing and input read the same banner and
 * full-screen state. Outcomes go back to the game through Answer, with the state already changed
 * by then. Positions are in window pixels with y growing upwards.
 */
#include "platform/ads/DesktopAds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "platform/core/OverlayText.h"

namespace platform {

namespace {

using engine::Color;
using engine::PixelRect;
using engine::Vector2;

// The left and bottom edges belong to the rectangle, the right and top ones do not, so rectangles
// that share an edge never both claim a point and an empty one holds none.
bool Inside(const PixelRect& r, Vector2 p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

void Fill(engine::Overlay2D& overlay, PixelRect r, Color color, float radius = 0) {
    DrawCard(overlay, {r.x, r.y}, {r.x + r.width, r.y + r.height}, color, radius);
}

Vector2 Centre(const PixelRect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

// A window of 540 x 960 is the reference size of the full-screen adverts' layout.
float Unit(Vector2 screen) { return std::max(0.5f, std::min(screen.x / 540.0f, screen.y / 960.0f)); }

}  // namespace

// The one overlay of the desktop ads: the banner, and over it the full-screen advert while one
// is up, which takes every input then. The banner takes only what lands on it.
class DesktopAds::Window final : public Overlay {
public:
    explicit Window(DesktopAds& ads) : ads_(ads) {}

    bool Visible() const override { return ads_.BannerUp() || ads_.showing_.has_value(); }
    bool Modal() const override { return ads_.showing_.has_value(); }

    // Offers only what TakeInput would act on, so the banner is left out while an advert covers
    // it. The rectangles come from the same functions that hit testing and drawing use, which
    // keeps the three in agreement.
    std::vector<Button> Buttons(Vector2 screen) const override {
        std::vector<Button> out;
        auto add = [&](const char* name, PixelRect r) {
            out.push_back({name, {r.x, r.y}, {r.x + r.width, r.y + r.height}, true});
        };
        // The video's own close gives up its reward: it is told apart from the advert's.
        if (ads_.showing_)
            add(ads_.Showing() == DesktopAds::FullScreen::RewardedVideo ? "Close video" : "Close", ads_.CloseButtonRect(screen));
        else if (ads_.BannerUp())
            add("Banner", ads_.BannerRect(screen));
        return out;
    }

    // Returns whether the input was used up here. A click needs both its press and its release on
    // the same target, so the press is remembered between calls.
    bool TakeInput(engine::InputInterceptor::Kind kind, Vector2 position, Vector2 screen) override {
        using Kind = engine::InputInterceptor::Kind;
        if (ads_.showing_) {
            PixelRect close = ads_.CloseButtonRect(screen);
            if (kind == Kind::Back) {
                ads_.CloseFullScreen();
            } else if (kind == Kind::PointerDown) {
                pressedClose_ = Inside(close, position);
            } else if (kind == Kind::PointerUp) {
                // A press that began off the button does not close the advert when it slides onto
                // it, nor does one that began on it and is let go elsewhere.
                if (pressedClose_ && Inside(close, position)) ads_.CloseFullScreen();
                pressedClose_ = false;
            }
            return true;
        }
        if (!ads_.BannerUp()) return false;
        bool onBanner = Inside(ads_.BannerRect(screen), position);
        if (kind == Kind::PointerDown) {
            pressedBanner_ = onBanner;
            return onBanner;
        }
        if (kind == Kind::PointerUp) {
            // A press the banner took ends on it too, wherever it is let go: the game never saw it.
            bool taken = pressedBanner_ || onBanner;
            // Sliding off the banner before letting go cancels the click, though the release is
            // still taken below.
            if (pressedBanner_ && onBanner) ads_.ClickBanner();
            pressedBanner_ = false;
            return taken;
        }
        // With only a banner up, Back and other kinds of input are left to the game, even when
        // their position is over the banner.
        return false;
    }

    // The one source of time for start-up, loads and the video: without these ticks nothing is
    // answered and no video ends.
    void Tick(float seconds) override { ads_.Advance(seconds); }

    // Order is depth here: the full-screen advert paints the whole window over the banner, and the
    // close button comes last or that background would hide it.
    void Draw(engine::Overlay2D& overlay, Vector2 screen) override {
        if (ads_.BannerUp()) Banner(&overlay, screen);
        if (!ads_.showing_) return;
        // A shown advert is set up as either an interstitial or a rewarded video, never as None,
        // so the else branch means the video.
        if (ads_.showing_->what == FullScreen::Interstitial)
            DrawInterstitial(overlay, screen);
        else
            DrawVideo(overlay, screen);
        DrawClose(overlay, screen);
    }

    // Makes the next missing picture of the banner's texts, one a frame while it loads, so that
    // the frame it comes up in has none to make.
    void PrepareBanner(Vector2 screen) { Banner(nullptr, screen); }

private:
    // Draws the banner; with no overlay, only prepares the first of its texts that needs it.
    void Banner(engine::Overlay2D* overlay, Vector2 screen) {
        // Everything is measured in banner heights. At 540 wide and 90 tall the badge spans 18 to
        // 72 and the pill starts at 378, which leaves 90 to 360 for the words: 270 pixels, centred
        // on 225.
        PixelRect r = ads_.BannerRect(screen);
        float h = r.height;
        // An "Ad" badge at the left, an "Open" pill at the right, the advert's words between.
        PixelRect badge{r.x + h * 0.2f, r.y + h * 0.3f, h * 0.6f, h * 0.4f};
        PixelRect pill{r.x + r.width - h * 1.6f - h * 0.2f, r.y + h * 0.22f, h * 1.6f, h * 0.56f};
        float left = badge.x + badge.width + h * 0.2f, right = pill.x - h * 0.2f;
        struct Text {
            const std::string& text;
            engine::TextStyle style;
            Vector2 centre;
            TextRoom room;
        };
        // Text holds references, so its strings must outlive the array; these statics and the
        // configuration's text do.
        static const std::string kAd = "Ad", kOpen = "Open";
        Text texts[] = {
            {kAd, TextStyleOf(h * 0.24f, {0.12f, 0.1f, 0.08f, 1}, true), Centre(badge), {}},
            {kOpen, TextStyleOf(h * 0.28f, Color::White(), true), Centre(pill), {}},
            {ads_.config_.bannerText, TextStyleOf(h * 0.3f, {0.15f, 0.15f, 0.18f, 1}),
             {(left + right) * 0.5f, r.y + h * 0.5f}, TextRoom::ShrunkTo(right - left)},
        };
        // Preparing goes through the same list as drawing, so the style and room match those used
        // later. A picture made for another size or style would not spare the first visible frame
        // its work.
        if (!overlay) {
            for (Text& t : texts)
                if (text_.Prepare(t.text, t.style, t.room)) return;
            return;
        }
        Fill(*overlay, r, {0.97f, 0.96f, 0.92f, 1});
        Fill(*overlay, {r.x, r.y + r.height - 2, r.width, 2}, {0.85f, 0.62f, 0.12f, 1});
        Fill(*overlay, badge, {0.98f, 0.74f, 0.2f, 1}, h * 0.08f);
        Fill(*overlay, pill, {0.16f, 0.45f, 0.85f, 1}, pill.height * 0.5f);
        for (Text& t : texts) text_.Draw(*overlay, t.text, t.style, t.centre, t.room);
    }

    void DrawInterstitial(engine::Overlay2D& overlay, Vector2 screen) {
        float u = Unit(screen);
        Fill(overlay, {0, 0, screen.x, screen.y}, {0.06f, 0.07f, 0.11f, 1});
        PixelRect card{screen.x * 0.08f, screen.y * 0.22f, screen.x * 0.84f, screen.y * 0.52f};
        Fill(overlay, card, {0.98f, 0.74f, 0.2f, 1}, 28 * u);
        PixelRect art{card.x + card.width * 0.1f, card.y + card.height * 0.38f, card.width * 0.8f, card.height * 0.42f};
        Fill(overlay, art, {0.2f, 0.55f, 0.9f, 1}, 20 * u);
        // A square whose corner radius is half its side, which makes a disc.
        Fill(overlay, {art.x + art.width * 0.38f, art.y + art.height * 0.3f, art.height * 0.4f, art.height * 0.4f},
             {1, 0.45f, 0.3f, 1}, art.height * 0.2f);
        Color ink{0.12f, 0.1f, 0.08f, 1};
        TextRoom room = TextRoom::ShrunkTo(card.width * 0.9f);
        // With y upwards, the title at a quarter of the card's height stands above the smaller
        // text at 0.12, and both stay below the art, which starts at 0.38.
        text_.Draw(overlay, ads_.config_.interstitialTitle, TextStyleOf(40 * u, ink, true),
                   {screen.x * 0.5f, card.y + card.height * 0.25f}, room);
        text_.Draw(overlay, ads_.config_.interstitialText, TextStyleOf(20 * u, ink),
                   {screen.x * 0.5f, card.y + card.height * 0.12f}, room);
        text_.Draw(overlay, "Advertisement", TextStyleOf(18 * u, {0.75f, 0.75f, 0.8f, 1}),
                   {screen.x * 0.5f, card.y + card.height + 30 * u});
    }

    void DrawVideo(engine::Overlay2D& overlay, Vector2 screen) {
        float u = Unit(screen);
        // The floor keeps the division below defined when the configured length is zero.
        float length = std::max(ads_.config_.videoSeconds, 0.001f);
        float played = std::clamp(ads_.showing_->seconds / length, 0.0f, 1.0f);
        Fill(overlay, {0, 0, screen.x, screen.y}, {0.02f, 0.02f, 0.03f, 1});
        // The "video": coloured bands drifting across a frame.
        PixelRect frame{screen.x * 0.05f, screen.y * 0.36f, screen.x * 0.9f, screen.y * 0.32f};
        Fill(overlay, frame, {0.1f, 0.12f, 0.2f, 1});
        const Color bands[] = {{0.95f, 0.35f, 0.3f, 1}, {0.98f, 0.74f, 0.2f, 1}, {0.3f, 0.8f, 0.45f, 1},
                               {0.2f, 0.55f, 0.9f, 1}, {0.6f, 0.4f, 0.9f, 1}};
        float bandWidth = frame.width / 4;
        // The pattern repeats every five band widths, one for each colour, so wrapping there shows
        // no jump. At 0.8 widths a second that happens every 6.25 seconds.
        float shift = std::fmod(ads_.showing_->seconds * bandWidth * 0.8f, bandWidth * 5);
        // Two rounds of five bands, the first starting left of the frame. The frame is four widths
        // wide and the shift stays under five, so bands reach across it at any shift: from -5 to 4
        // at no shift, from about 0 to 9 just before the wrap.
        for (int i = -5; i < 5; ++i) {
            engine::Quad2D q;
            float x = frame.x + shift + static_cast<float>(i) * bandWidth;
            q.min = {x, frame.y + frame.height * 0.2f};
            q.max = {x + bandWidth * 0.8f, frame.y + frame.height * 0.8f};
            // Adding 5 keeps the index from going negative: -5 gives 0, and so does 0, so the two
            // rounds match.
            q.color = bands[(i + 5) % 5];
            q.cornerRadius = 12 * u;
            // Bands partly or wholly outside the frame are cut at its edges instead of spilling
            // over the window.
            q.clipMin = {frame.x, frame.y};
            q.clipMax = {frame.x + frame.width, frame.y + frame.height};
            overlay.DrawQuad(q);
        }
        // How far it has played, and the countdown to the reward.
        PixelRect bar{frame.x, frame.y - 10 * u, frame.width, 6 * u};
        Fill(overlay, bar, {0.25f, 0.25f, 0.3f, 1});
        Fill(overlay, {bar.x, bar.y, bar.width * played, bar.height}, {0.98f, 0.74f, 0.2f, 1});
        // Rounded up, so 4.2 seconds left reads 5 and the last fraction of a second still reads 1,
        // not 0.
        int left = static_cast<int>(std::ceil(ads_.VideoSecondsLeft()));
        text_.Draw(overlay, std::to_string(left), TextStyleOf(120 * u, Color::White(), true),
                   {screen.x * 0.5f, screen.y * 0.8f});
        text_.Draw(overlay, "Reward in " + std::to_string(left) + " s", TextStyleOf(28 * u, Color::White()),
                   {screen.x * 0.5f, frame.y - 50 * u});
        text_.Draw(overlay, "Closing now gives no reward", TextStyleOf(18 * u, {0.65f, 0.65f, 0.7f, 1}),
                   {screen.x * 0.5f, frame.y - 90 * u});
    }

    void DrawClose(engine::Overlay2D& overlay, Vector2 screen) {
        PixelRect r = ads_.CloseButtonRect(screen);
        Fill(overlay, r, {1, 1, 1, 0.92f}, r.height * 0.5f);
        text_.Draw(overlay, "Close \u2715", TextStyleOf(r.height * 0.45f, {0.1f, 0.1f, 0.12f, 1}, true), Centre(r));
    }

    // The ads object owns this window, so the reference stays good for the window's whole life.
    DesktopAds& ads_;
    bool pressedBanner_ = false;
    bool pressedClose_ = false;
    TextPictures text_;
};

DesktopAds::DesktopAds(engine::Engine& engine, DesktopAdsConfig config)
    : Ads(engine), config_(std::move(config)), window_(std::make_unique<Window>(*this)) {
    // The layer gets a plain pointer while window_ keeps ownership, which is why the destructor
    // has to take it out again.
    OverlayLayer::Of(engine).Add(window_.get());
}

DesktopAds::~DesktopAds() {
    // Looks the layer up without relying on it still being there; if it is gone there is nothing
    // to be removed from.
    if (auto* layer = GetEngine().GetSystem<OverlayLayer>()) layer->Remove(window_.get());
}

// Loading and showing may come in either order: a banner shown while its load is still on its way
// appears once that load fills.
bool DesktopAds::BannerUp() const {
    const BannerState* b = CurrentBanner();
    return b && b->loaded && b->shown;
}

// The map is sorted by handle, so this picks the highest one, which is the newest as long as
// handles are given out in rising order.
const DesktopAds::BannerState* DesktopAds::CurrentBanner() const {
    // The newest view is the one on screen; the game keeps one at a time.
    return banners_.empty() ? nullptr : &banners_.rbegin()->second;
}

float DesktopAds::VideoSecondsLeft() const {
    if (!showing_ || showing_->what != FullScreen::RewardedVideo) return 0;
    return std::max(0.0f, config_.videoSeconds - showing_->seconds);
}

bool DesktopAds::Presents() {
    auto* renderer = GetEngine().GetSystem<engine::Renderer>();
    return renderer && renderer->Presents();
}

// Without a renderer or a main camera the picture counts as the whole window. Its y is then 0, so
// BannerRect finds no bar beneath it.
PixelRect DesktopAds::Picture(Vector2 screen) const {
    if (auto* renderer = const_cast<DesktopAds*>(this)->GetEngine().GetSystem<engine::Renderer>())
        if (engine::Camera* camera = renderer->MainCamera()) return camera->ViewportFor(screen);
    return {0, 0, screen.x, screen.y};
}

PixelRect DesktopAds::BannerRect(Vector2 screen) const {
    // A phone's full-width banner is 32 to 90 pixels tall; in a bar that can hold one, it fills
    // the bar (up to that height), else it lies over the bottom of the picture.
    float bar = Picture(screen).y;
    // A bar of 50 gives 50 and one of 120 gives 90. With a bar of 20 the window decides: 960 tall
    // gives 67, and 400 tall would give 28 but is raised to 32.
    float height = bar >= 32 ? std::min(bar, 90.0f) : std::clamp(std::round(screen.y * 0.07f), 32.0f, 90.0f);
    return {0, 0, screen.x, height};
}

// Sits in the top right corner. On 540 by 960 it starts at 390, 894; the scale never falls below a
// half, so it is at least 66 by 24.
PixelRect DesktopAds::CloseButtonRect(Vector2 screen) const {
    float u = Unit(screen);
    float w = 132 * u, h = 48 * u, margin = 18 * u;
    return {screen.x - margin - w, screen.y - margin - h, w, h};
}

// Only arms the countdown. Advance reports the start, so even a wait of zero is answered on a
// later tick and not from within this call.
void DesktopAds::StartUp() { startingIn_ = config_.startSeconds; }

void DesktopAds::Load(Format format, AdHandle handle) {
    if (!started_) {
        const char* failed = format == Format::Banner         ? kBannerFailed
                             : format == Format::Interstitial ? kInterstitialFailed
                                                              : kRewardedFailed;
        // A load before start-up has finished fails at once. It never joins the queue and Resolve
        // does not count it, so it uses up none of the configured failures.
        Answer(failed, handle, std::string(ToString(AdsFailure::NotStarted)));
        return;
    }
    pending_.push_back({format, handle, config_.loadSeconds});
}

void DesktopAds::LoadBanner(AdHandle banner, const std::string&) {
    // Creates the view on its first load. On a reload it keeps the shown flag, so the banner goes
    // away until the new load fills and then returns by itself.
    banners_[banner].loaded = false;
    Load(Format::Banner, banner);
}

void DesktopAds::ShowBanner(AdHandle banner, bool shown) {
    if (auto found = banners_.find(banner); found != banners_.end()) found->second.shown = shown;
}

void DesktopAds::DestroyBanner(AdHandle banner) {
    banners_.erase(banner);
    // A load left in the queue would bring the destroyed banner back, because Resolve creates the
    // entry it marks as loaded.
    std::erase_if(pending_, [&](const Pending& p) { return p.format == Format::Banner && p.handle == banner; });
}

void DesktopAds::LoadInterstitial(AdHandle interstitial, const std::string&) {
    interstitialsLoaded_[interstitial] = false;
    Load(Format::Interstitial, interstitial);
}

void DesktopAds::ShowInterstitial(AdHandle interstitial) {
    auto found = interstitialsLoaded_.find(interstitial);
    // A request that cannot be met is dropped without an answer: another advert is up, or this one
    // is unknown, not loaded or already used.
    if (showing_ || found == interstitialsLoaded_.end() || !found->second) return;
    // One load pays for one showing; the next needs a new load.
    found->second = false;
    showing_ = Shown{FullScreen::Interstitial, interstitial};
    Answer(kInterstitialOpened, interstitial);
}

void DesktopAds::DestroyInterstitial(AdHandle interstitial) {
    interstitialsLoaded_.erase(interstitial);
    std::erase_if(pending_,
                  [&](const Pending& p) { return p.format == Format::Interstitial && p.handle == interstitial; });
    // Destroying the advert that is on screen takes it down without a closed answer, unlike
    // CloseFullScreen.
    if (showing_ && showing_->what == FullScreen::Interstitial && showing_->handle == interstitial) showing_.reset();
}

void DesktopAds::LoadRewardedVideo(AdHandle load, const std::string&) {
    // One rewarded video at a time: a new load replaces one still on its way.
    std::erase_if(pending_, [](const Pending& p) { return p.format == Format::Rewarded; });
    // Also gives up a video that was loaded but not yet shown. The load it replaces gets no
    // answer.
    rewardedLoaded_ = 0;
    Load(Format::Rewarded, load);
}

void DesktopAds::ShowRewardedVideo(AdHandle load) {
    // Zero stands for no video loaded, so without its own check a handle of 0 would match that and
    // open an advert.
    if (showing_ || load == 0 || rewardedLoaded_ != load) return;
    rewardedLoaded_ = 0;
    showing_ = Shown{FullScreen::RewardedVideo, load};
    Answer(kRewardedOpened, load);
    Answer(kRewardedStarted, load);
}

void DesktopAds::InitializeSocial() { Answer(kSocialInitialized, 1); }

void DesktopAds::ActivateApp() {
    ++activations_;
    engine::Log().debug("social SDK: the application's activation is reported");
}

// Start-up comes first, then loads, then the advert on screen, each moved on by the same frame
// time.
void DesktopAds::Advance(float seconds) {
    if (startingIn_) {
        *startingIn_ -= seconds;
        if (*startingIn_ <= 0) {
            startingIn_.reset();
            started_ = true;
            Answer(kStarted, 1);
        }
    }
    // Answered in the order they were asked for; an answer may not add to the list meanwhile.
    std::vector<Pending> due;
    for (Pending& p : pending_) {
        p.secondsLeft -= seconds;
        if (p.secondsLeft <= 0) due.push_back(p);
    }
    // The due loads leave the queue before any is answered, so resolving them does not touch the
    // list being walked.
    std::erase_if(pending_, [](const Pending& p) { return p.secondsLeft <= 0; });
    for (const Pending& p : due) Resolve(p);
    bool bannerLoading = std::any_of(pending_.begin(), pending_.end(), [](auto& p) { return p.format == Format::Banner; });
    // Only worth doing while a banner is on its way and frames are really shown; headless runs
    // skip it.
    if (bannerLoading && Presents()) window_->PrepareBanner(GetEngine().GetInput().ScreenSize());

    if (showing_) {
        // Counts for an interstitial too, but only a rewarded video ends by its time.
        showing_->seconds += seconds;
        if (showing_->what == FullScreen::RewardedVideo && showing_->seconds >= config_.videoSeconds) {
            // Played to its end: it pays out, then closes.
            AdHandle load = showing_->handle;
            // Cleared before the answers go out, which is why the handle is copied first.
            showing_.reset();
            char amount[32];
            // Writes whole amounts without decimals: 1 becomes "1 Reward" and 2.5 becomes "2.5
            // Reward" with the default type.
            std::snprintf(amount, sizeof amount, "%g", config_.rewardAmount);
            Answer(kRewardedRewarded, load, std::string(amount) + " " + config_.rewardType);
            Answer(kRewardedClosed, load);
        }
    }
}

void DesktopAds::Resolve(const Pending& load) {
    // Holds the number of earlier answers for this format, whatever their handles. With two
    // failures configured, 0 and 1 fail, and 2 and later fill.
    int answered = resolved_[load.format]++;
    bool fills = config_.fill.kind == DesktopAdsConfig::Fill::Kind::Always ||
                 (config_.fill.kind == DesktopAdsConfig::Fill::Kind::FailThenFill && answered >= config_.fill.failures);
    std::string failure(ToString(config_.failure));
    switch (load.format) {
        case Format::Banner:
            // A failure needs no change here, since the request already cleared the loaded mark.
            if (fills) banners_[load.handle].loaded = true;
            Answer(fills ? kBannerLoaded : kBannerFailed, load.handle, fills ? "" : failure);
            break;
        case Format::Interstitial:
            if (fills) interstitialsLoaded_[load.handle] = true;
            Answer(fills ? kInterstitialLoaded : kInterstitialFailed, load.handle, fills ? "" : failure);
            break;
        case Format::Rewarded:
            if (fills) rewardedLoaded_ = load.handle;
            Answer(fills ? kRewardedLoaded : kRewardedFailed, load.handle, fills ? "" : failure);
            break;
    }
}

// Ends an advert early. A video closed this way sends only its closed answer, because the reward
// is sent from Advance alone.
void DesktopAds::CloseFullScreen() {
    if (!showing_) return;
    Shown closed = *showing_;
    showing_.reset();
    Answer(closed.what == FullScreen::Interstitial ? kInterstitialClosed : kRewardedClosed, closed.handle);
}

void DesktopAds::ClickBanner() {
    if (banners_.empty()) return;
    Answer(kBannerClicked, banners_.rbegin()->first);
    // Calling an empty std::function throws, so a missing opener is logged instead.
    if (openUrl)
        openUrl(config_.bannerAddress);
    else
        engine::Log().info("ads: the banner was clicked; no URL opener to follow {}", config_.bannerAddress);
}

}  // namespace platform
