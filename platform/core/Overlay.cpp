#include "platform/core/Overlay.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace platform {

OverlayLayer::OverlayLayer(engine::Engine& engine) : engine_(engine) {
    engine_.GetInput().AddInterceptor(this);
}

OverlayLayer::~OverlayLayer() {
    engine_.GetInput().RemoveInterceptor(this);
    if (registered_)
        if (auto* renderer = engine_.GetSystem<engine::Renderer>()) renderer->RemoveOverlayProvider(this);
}

void OverlayLayer::Add(Overlay* overlay) {
    overlays_.push_back(overlay);
    if (!registered_) {
        // Headless sessions have no renderer until something asks for one; then nothing is drawn.
        if (auto* renderer = engine_.GetSystem<engine::Renderer>()) {
            renderer->AddOverlayProvider(this);
            registered_ = true;
        }
    }
}

void OverlayLayer::Remove(Overlay* overlay) { std::erase(overlays_, overlay); }

bool OverlayLayer::ModalUp() const {
    return std::any_of(overlays_.begin(), overlays_.end(), [](Overlay* o) { return o->Visible() && o->Modal(); });
}

const Overlay* OverlayLayer::Top() const {
    for (auto i = overlays_.rbegin(); i != overlays_.rend(); ++i)
        if ((*i)->Visible()) return *i;
    return nullptr;
}

std::vector<Overlay::Button> OverlayLayer::VisibleButtons() const {
    std::vector<Overlay::Button> out;
    engine::Vector2 screen = engine_.GetInput().ScreenSize();
    for (auto i = overlays_.rbegin(); i != overlays_.rend(); ++i)
        if ((*i)->Visible())
            for (auto& b : (*i)->Buttons(screen)) out.push_back(b);
    return out;
}

void OverlayLayer::AfterUpdate() {
    float seconds = engine_.GetTime().UnscaledDeltaTime();
    // The overlays there when the ticks begin are the ones ticked, whatever a tick adds; they are
    // copied into a list kept for it, so a frame allocates nothing here.
    ticking_.assign(overlays_.begin(), overlays_.end());
    for (Overlay* o : ticking_) o->Tick(seconds);
}

void OverlayLayer::DrawOverlay(engine::Overlay2D& overlay) {
    engine::Vector2 screen = engine_.GetInput().ScreenSize();
    for (Overlay* o : overlays_)
        if (o->Visible()) o->Draw(overlay, screen);
}

bool OverlayLayer::TakeInput(Kind kind, engine::Vector2 position) {
    engine::Vector2 screen = engine_.GetInput().ScreenSize();
    for (auto i = overlays_.rbegin(); i != overlays_.rend(); ++i) {
        Overlay* o = *i;
        if (!o->Visible()) continue;
        if (o->TakeInput(kind, position, screen) || o->Modal()) return true;
    }
    return false;
}

}  // namespace platform
