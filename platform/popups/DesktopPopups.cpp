#include "platform/popups/DesktopPopups.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <vector>

#include "engine/log/Log.h"
#include "engine/text/Text.h"
#include "platform/url/UrlOpener.h"

namespace platform {
namespace {

using engine::Color;
using engine::Quad2D;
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

bool Inside(const Overlay::Button& b, Vector2 p) {
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y;
}

// Pictures of texts, made once for each text and style and kept while they are shown.
class TextPictures {
public:
    // `text` word-wrapped to `maxWidth` pixels, centred line by line; null when it cannot be drawn.
    const engine::Texture* Get(const std::string& text, engine::TextStyle style, float maxWidth) {
        std::string key = text + '\x1f' + std::to_string(style.sizePixels) + (style.bold ? "b" : "") +
                          std::to_string(maxWidth) + std::to_string(style.color.r);
        for (auto& e : entries_)
            if (e.key == key) return e.texture.get();
        if (entries_.size() >= 16) entries_.clear();  // a resized window: the old sizes go
        style.align = engine::TextAlign::Center;
        engine::Image image = engine::RasterizeText(Wrap(text, style, maxWidth), style);
        if (image.Empty()) return nullptr;
        auto texture = std::make_shared<engine::Texture>(std::move(image), "popup text");
        texture->repeat = false;
        entries_.push_back({key, texture});
        return texture.get();
    }

private:
    static std::string Wrap(const std::string& text, const engine::TextStyle& style, float maxWidth) {
        std::string out, line, word;
        auto flush = [&] {
            if (word.empty()) return;
            std::string tried = line.empty() ? word : line + ' ' + word;
            if (!line.empty() && engine::MeasureText(tried, style).x > maxWidth) {
                out += line + '\n';
                line = word;
            } else {
                line = tried;
            }
            word.clear();
        };
        for (char c : text) {
            if (c == ' ' || c == '\n') {
                flush();
                if (c == '\n') {
                    out += line + '\n';
                    line.clear();
                }
            } else {
                word += c;
            }
        }
        flush();
        return out + line;
    }

    struct Entry {
        std::string key;
        engine::TextureRef texture;
    };
    std::vector<Entry> entries_;
};

// A picture drawn with its centre at `centre`, at its own pixel size.
void DrawPicture(engine::Overlay2D& overlay, const engine::Texture* picture, Vector2 centre, float opacity = 1) {
    if (!picture) return;
    Vector2 size{static_cast<float>(picture->Width()), static_cast<float>(picture->Height())};
    Quad2D q;
    q.min = {std::round(centre.x - size.x * 0.5f), std::round(centre.y - size.y * 0.5f)};
    q.max = q.min + size;
    q.texture = picture;
    q.color = Faded(Color::White(), opacity);
    overlay.DrawQuad(q);
}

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
            if (Inside(l.buttons[i], position)) at = i;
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
        Quad2D shade;
        shade.max = screen;
        shade.color = kShade;
        overlay.DrawQuad(shade);

        DialogLayout l = LayOut(screen, *dialog);
        float u = l.scale, pad = 24 * u;
        float textWidth = l.panelMax.x - l.panelMin.x - 2 * pad;
        const engine::Texture* title = text_.Get(dialog->title, {.sizePixels = 30 * u, .bold = true, .color = kTitle}, textWidth);
        const engine::Texture* message = text_.Get(dialog->message, {.sizePixels = 22 * u, .color = kMessage}, textWidth);
        float titleH = title ? static_cast<float>(title->Height()) : 0;
        float messageH = message ? static_cast<float>(message->Height()) : 0;
        // The card grows upwards from its buttons to hold the title and the message.
        float messageBottom = l.panelMax.y + 20 * u;
        float titleBottom = messageBottom + messageH + 14 * u;
        Quad2D card;
        card.min = l.panelMin;
        card.max = {l.panelMax.x, titleBottom + titleH + pad};
        card.color = kCard;
        card.cornerRadius = 12 * u;
        overlay.DrawQuad(card);
        float middle = (l.panelMin.x + l.panelMax.x) * 0.5f;
        DrawPicture(overlay, title, {middle, titleBottom + titleH * 0.5f});
        DrawPicture(overlay, message, {middle, messageBottom + messageH * 0.5f});

        for (int i = 0; i < 3; ++i) {
            const Button& b = l.buttons[i];
            Color fill = i == 0 ? kRateButton : kOtherButton;
            Quad2D q;
            q.min = b.min;
            q.max = b.max;
            q.color = pressed_ == i ? Darker(fill) : fill;
            q.cornerRadius = 8 * u;
            overlay.DrawQuad(q);
            Color ink = i == 0 ? Color::White() : kTitle;
            DrawPicture(overlay, text_.Get(b.name, {.sizePixels = 24 * u, .bold = i == 0, .color = ink}, b.max.x - b.min.x),
                        b.Centre());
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
        const engine::Texture* picture = text_.Get(*shown, {.sizePixels = 22 * u}, screen.x * 0.75f);
        if (!picture) return;
        Vector2 size{picture->Width() + 40 * u, picture->Height() + 24 * u};
        // Above the strip along the bottom edge where a banner may sit.
        Vector2 centre{screen.x * 0.5f, screen.y * 0.14f + size.y * 0.5f};
        Quad2D q;
        q.min = centre - size * 0.5f;
        q.max = centre + size * 0.5f;
        q.color = Faded(kToast, opacity);
        q.cornerRadius = std::min(size.y * 0.5f, 24 * u);
        overlay.DrawQuad(q);
        DrawPicture(overlay, picture, centre, opacity);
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
