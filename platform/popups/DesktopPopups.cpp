#include "platform/popups/DesktopPopups.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <vector>

#include "engine/log/Log.h"
#include "platform/core/OverlayText.h"
#include "platform/url/UrlOpener.h"

namespace platform {
namespace {

using engine::Color;
using engine::Vector2;
using Kind = engine::InputInterceptor::Kind;

constexpr Color kShade{0, 0, 0, 0.55f};
constexpr Color kCard{0.98f, 0.98f, 0.97f, 1};
constexpr Color kTitle{0.13f, 0.13f, 0.15f, 1};
constexpr Color kMessage{0.33f, 0.33f, 0.37f, 1};
constexpr Color kRateButton{0.10f, 0.55f, 0.45f, 1};
constexpr Color kOtherButton{0.90f, 0.90f, 0.89f, 1};
constexpr Color kToast{0.16f, 0.16f, 0.18f, 0.92f};

Color Darker(Color c) { return {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a}; }
Color Faded(Color c, float opacity) { return {c.r, c.g, c.b, c.a * opacity}; }

}  // namespace

// The rate dialog: modal while up; a button answers when it is pressed and released on.
class DesktopPopups::DialogWindow final : public Overlay {
public:
    explicit DialogWindow(DesktopPopups& owner) : owner_(owner) {}

    std::optional<RateDialog> dialog;
    std::int64_t handle = 0;

    bool Visible() const override { return dialog.has_value(); }
    std::vector<Button> Buttons(Vector2 screen) const override {
        if (!dialog) return {};
        DialogLayout l = LayOut(screen, *dialog);
        return {l.buttons[0], l.buttons[1], l.buttons[2]};
    }
    bool TakeInput(Kind kind, Vector2 position, Vector2 screen) override {
        if (!dialog) return false;
        if (kind == Kind::Back) {
            // Closed without an answer: the game hears nothing, and asks again another time.
            engine::Log().info("popups: the rate dialog {} was closed without an answer", handle);
            Close();
            return true;
        }
        if (kind != Kind::PointerDown && kind != Kind::PointerUp) return true;
        DialogLayout l = LayOut(screen, *dialog);
        int at = -1;
        for (int i = 0; i < 3; ++i)
            if (l.buttons[i].Contains(position)) at = i;
        if (kind == Kind::PointerDown) {
            pressed_ = at;
            return true;
        }
        int chosen = at >= 0 && at == pressed_ ? at : -1;
        pressed_ = -1;
        if (chosen < 0) return true;
        std::int64_t answered = handle;
        RateDialog shown = std::move(*dialog);
        Close();
        if (chosen == 0) owner_.Rate(answered, shown);
        else owner_.AnswerRateDialog(answered, chosen == 1 ? AndroidRateResult::REMIND : AndroidRateResult::DECLINED);
        return true;
    }
    void Draw(engine::Overlay2D& overlay, Vector2 screen) override {
        if (!dialog) return;
        DrawCard(overlay, {0, 0}, screen, kShade);

        DialogLayout l = LayOut(screen, *dialog);
        float u = l.scale, pad = 24 * u;
        float textWidth = l.panelMax.x - l.panelMin.x - 2 * pad;
        TextRoom room = TextRoom::WrappedTo(textWidth);
        const engine::Texture* title = text_.Get(dialog->title, {.sizePixels = 30 * u, .bold = true, .color = kTitle}, room);
        const engine::Texture* message = text_.Get(dialog->message, {.sizePixels = 22 * u, .color = kMessage}, room);
        float titleH = title ? static_cast<float>(title->Height()) : 0;
        float messageH = message ? static_cast<float>(message->Height()) : 0;
        // The card grows upwards from its buttons to hold the title and the message.
        float messageBottom = l.panelMax.y + 20 * u;
        float titleBottom = messageBottom + messageH + 14 * u;
        DrawCard(overlay, l.panelMin, {l.panelMax.x, titleBottom + titleH + pad}, kCard, 12 * u);
        float middle = (l.panelMin.x + l.panelMax.x) * 0.5f;
        DrawPicture(overlay, title, {middle, titleBottom + titleH * 0.5f});
        DrawPicture(overlay, message, {middle, messageBottom + messageH * 0.5f});

        for (int i = 0; i < 3; ++i) {
            const Button& b = l.buttons[i];
            Color fill = i == 0 ? kRateButton : kOtherButton;
            DrawCard(overlay, b.min, b.max, pressed_ == i ? Darker(fill) : fill, 8 * u);
            Color ink = i == 0 ? Color::White() : kTitle;
            text_.Draw(overlay, b.name, {.sizePixels = 24 * u, .bold = i == 0, .color = ink},
                       b.Centre(), TextRoom::WrappedTo(b.max.x - b.min.x));
        }
    }

private:
    void Close() {
        dialog.reset();
        pressed_ = -1;
    }

    DesktopPopups& owner_;
    int pressed_ = -1;
    TextPictures text_;
};

// Toasts, one at a time in the order they came, each up for the configured time.
class DesktopPopups::ToastStrip final : public Overlay {
public:
    explicit ToastStrip(const DesktopPopupsConfig& config) : config_(config) {}

    std::deque<std::string> waiting;
    std::optional<std::string> shown;

    float Opacity() const {
        if (!shown) return 0;
        float fade = std::max(config_.toastFadeSeconds, 1e-3f);
        float in = shownFor_ / fade, out = (config_.toastSeconds - shownFor_) / fade;
        return std::clamp(std::min(in, out), 0.0f, 1.0f);
    }
    void Next() {
        shown.reset();
        shownFor_ = 0;
        if (waiting.empty()) return;
        shown = std::move(waiting.front());
        waiting.pop_front();
    }

    bool Visible() const override { return shown.has_value(); }
    bool Modal() const override { return false; }
    bool TakeInput(Kind, Vector2, Vector2) override { return false; }  // a toast cannot be touched
    void Tick(float seconds) override {
        if (!shown) return;
        shownFor_ += seconds;
        if (shownFor_ >= config_.toastSeconds) Next();
    }
    void Draw(engine::Overlay2D& overlay, Vector2 screen) override {
        if (!shown) return;
        float u = std::min(screen.x / 540, screen.y / 960);
        float opacity = Opacity();
        const engine::Texture* picture = text_.Get(*shown, {.sizePixels = 22 * u}, TextRoom::WrappedTo(screen.x * 0.75f));
        if (!picture) return;
        Vector2 size{picture->Width() + 40 * u, picture->Height() + 24 * u};
        // Above the strip along the bottom edge where a banner may sit.
        Vector2 centre{screen.x * 0.5f, screen.y * 0.14f + size.y * 0.5f};
        DrawCard(overlay, centre - size * 0.5f, centre + size * 0.5f, Faded(kToast, opacity), std::min(size.y * 0.5f, 24 * u));
        DrawPicture(overlay, picture, centre, Edge::Centre, opacity);
    }

private:
    const DesktopPopupsConfig& config_;
    float shownFor_ = 0;
    TextPictures text_;
};

DesktopPopups::DialogLayout DesktopPopups::LayOut(Vector2 screen, const RateDialog& d) {
    DialogLayout l;
    float u = std::min(screen.x / 540, screen.y / 960);
    l.scale = u;
    float width = std::min(screen.x - 40 * u, 460 * u);
    float pad = 24 * u, height = 60 * u, gap = 12 * u;
    // The buttons start a little below the middle of the window.
    float top = std::round(screen.y * 0.5f - 20 * u);
    float left = std::round((screen.x - width) * 0.5f);
    l.panelMin = {left, top - 3 * height - 2 * gap - pad};
    l.panelMax = {left + width, top};
    const std::string* labels[] = {&d.rateLabel, &d.remindLabel, &d.declineLabel};
    for (int i = 0; i < 3; ++i) {
        float t = top - static_cast<float>(i) * (height + gap);
        l.buttons[i] = {*labels[i], {left + pad, t - height}, {left + width - pad, t}, true};
    }
    return l;
}

DesktopPopups::DesktopPopups(engine::Engine& engine, DesktopPopupsConfig config)
    : Popups(engine),
      config_(config),
      layer_(&OverlayLayer::Of(engine)),
      dialog_(std::make_unique<DialogWindow>(*this)),
      toasts_(std::make_unique<ToastStrip>(config_)) {
    // Toasts over the dialog: a toast is never hidden by what it tells of.
    layer_->Add(dialog_.get());
    layer_->Add(toasts_.get());
}

DesktopPopups::~DesktopPopups() {
    // A dialog still up when the game ends was closed without an answer: nothing is said.
    layer_->Remove(toasts_.get());
    layer_->Remove(dialog_.get());
}

const RateDialog* DesktopPopups::DialogShown() const { return dialog_->dialog ? &*dialog_->dialog : nullptr; }
const std::string* DesktopPopups::ToastShown() const { return toasts_->shown ? &*toasts_->shown : nullptr; }
float DesktopPopups::ToastOpacity() const { return toasts_->Opacity(); }

PopupsFailure DesktopPopups::OpenRateDialog(std::int64_t handle, const RateDialog& dialog) {
    if (dialog_->dialog) {
        engine::Log().warn("popups: rate dialog {} not shown: {}", handle, FailureName(PopupsFailure::DialogAlreadyUp));
        return PopupsFailure::DialogAlreadyUp;
    }
    dialog_->dialog = dialog;
    dialog_->handle = handle;
    return PopupsFailure::None;
}

PopupsFailure DesktopPopups::OpenToast(std::int64_t handle, const std::string& text) {
    if (toasts_->waiting.size() >= config_.toastsWaiting) {
        engine::Log().warn("popups: toast {} dropped: {}", handle, FailureName(PopupsFailure::ToastQueueFull));
        return PopupsFailure::ToastQueueFull;
    }
    toasts_->waiting.push_back(text);
    if (!toasts_->shown) toasts_->Next();
    return PopupsFailure::None;
}

void DesktopPopups::Rate(std::int64_t handle, const RateDialog& dialog) {
    UrlOpener* opener = GetEngine().GetSystem<UrlOpener>();
    UrlFailure failure = opener ? opener->Open(dialog.storeLink) : UrlFailure::OpenerNotStarted;
    if (failure != UrlFailure::None)
        engine::Log().warn("popups: {} ({}): {}", FailureName(PopupsFailure::StoreLinkNotOpened), dialog.storeLink,
                           opener ? FailureName(failure) : "no URL opener");
    AnswerRateDialog(handle, AndroidRateResult::RATED);
}

}  // namespace platform
