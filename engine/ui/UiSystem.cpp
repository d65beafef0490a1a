#include "engine/math/Portable.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiParticles.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiScreen.h"
#include "engine/ui/UiScrollView.h"
#include "engine/ui/UiText.h"

namespace engine {
namespace {

Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

// The nearest live component of this type at or above `o`, not above the screen root.
template <class T>
T* FindUp(GameObject* o) {
    for (; o; o = o->Parent()) {
        if (auto* t = o->GetComponent<T>(); t && t->IsActiveAndEnabled()) return t;
        if (o->GetComponent<UiScreen>()) break;
    }
    return nullptr;
}

// Sibling indices from the root down: compares as scene order.
std::vector<std::size_t> ScenePath(const GameObject& o) {
    std::vector<std::size_t> path;
    for (const GameObject* at = &o; at; at = at->Parent()) {
        const auto& siblings = at->Parent() ? at->Parent()->Children() : at->GetScene().Roots();
        std::size_t i = 0;
        while (i < siblings.size() && siblings[i].get() != at) ++i;
        path.push_back(i);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

bool SameStyle(const TextStyle& a, const TextStyle& b) {
    return a.sizePixels == b.sizePixels && a.bold == b.bold && a.color == b.color && a.outlinePixels == b.outlinePixels &&
           a.outlineColor == b.outlineColor && a.shadowOffset == b.shadowOffset && a.shadowColor == b.shadowColor &&
           a.align == b.align;
}

}  // namespace

UiSystem::UiSystem(Engine& engine)
    : engine_(engine), rasterizer_([](std::string_view text, const TextStyle& style) { return RasterizeText(text, style); }) {}

float UiSystem::ScaleFactor() const {
    Vector2 s = engine_.GetInput().ScreenSize();
    Vector2 ref = scaling_.referenceResolution;
    if (s.x <= 0 || s.y <= 0 || ref.x <= 0 || ref.y <= 0) return 1;
    float sx = s.x / ref.x, sy = s.y / ref.y;
    if (scaling_.mode == UiScaleMode::Expand) return std::min(sx, sy);
    float m = std::clamp(scaling_.matchWidthOrHeight, 0.0f, 1.0f);
    return portable::Exp(portable::Log(sx) * (1 - m) + portable::Log(sy) * m);
}

Vector2 UiSystem::CanvasSize() const { return engine_.GetInput().ScreenSize() / ScaleFactor(); }

void UiSystem::SetAnimationSpeed(float speed) { animationSpeed_ = std::max(speed, 0.01f); }

void UiSystem::AddScreen(UiScreen& screen) {
    for (auto& s : screens_)
        if (s.Get() == &screen) return;
    screens_.emplace_back(screen);
}

void UiSystem::RemoveScreen(UiScreen& screen) {
    std::erase_if(screens_, [&](const Weak<UiScreen>& s) { return !s.Get() || s.Get() == &screen; });
}

void UiSystem::SortScreens() {
    struct Entry {
        UiScreen* screen;
        std::vector<std::size_t> path;
    };
    std::vector<Entry> entries;
    for (auto& weak : screens_) {
        UiScreen* s = weak.Get();
        if (!s || !s->IsActiveAndEnabled()) continue;
        GameObject* parent = s->Object().Parent();
        if (parent && FindUp<UiScreen>(parent)) continue;  // nested: laid out by its outer screen
        entries.push_back({s, ScenePath(s->Object())});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.screen->sortOrder != b.screen->sortOrder) return a.screen->sortOrder < b.screen->sortOrder;
        return a.path < b.path;
    });
    sorted_.clear();
    for (auto& e : entries) sorted_.push_back(e.screen);
}

namespace {

struct Placed {
    Vector2 origin, scale;
    UiBounds local;
};

// The element's pivot, scale and own rectangle under a parent frame.
Placed Place(const UiRect& rect, Vector2 parentOrigin, Vector2 parentScale, const UiBounds& parentLocal,
             Vector2 visualOffset, float visualScale) {
    Vector2 psize = parentLocal.Size();
    Vector2 aMin = parentLocal.min + Mul(psize, rect.anchorMin);
    Vector2 aMax = parentLocal.min + Mul(psize, rect.anchorMax);
    Vector2 span = aMax - aMin;
    Vector2 size = span + rect.sizeDelta;
    Vector2 pivotPos = aMin + Mul(span, rect.pivot) + rect.AnchoredPosition() + visualOffset;
    Vector3 ls = rect.GetTransform().LocalScale();
    Placed p;
    p.origin = parentOrigin + Mul(parentScale, pivotPos);
    p.scale = Mul(parentScale, Vector2{ls.x * visualScale, ls.y * visualScale});
    p.local = {Mul(size, rect.pivot) * -1.0f, Mul(size, Vector2{1 - rect.pivot.x, 1 - rect.pivot.y})};
    return p;
}

UiBounds Bounds(Vector2 origin, Vector2 scale, const UiBounds& local) {
    Vector2 a = origin + Mul(scale, local.min), b = origin + Mul(scale, local.max);
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

}  // namespace

void UiSystem::Layout() {
    screenPixels_ = engine_.GetInput().ScreenSize();
    scale_ = ScaleFactor();
    nodes_.clear();
    animations_.clear();
    particles_.clear();
    scrollViews_.clear();
    SortScreens();
    Vector2 canvas = screenPixels_ / scale_;
    Frame root{screenPixels_ * 0.5f, {scale_, scale_}, {canvas * -0.5f, canvas * 0.5f}};
    for (std::size_t i = 0; i < sorted_.size(); ++i) Visit(sorted_[i]->Object(), root, {}, static_cast<int>(i), true);
}

void UiSystem::Visit(GameObject& object, const Frame& parent, Context ctx, int screen, bool root) {
    UiRect* rect = nullptr;
    UiImage* image = nullptr;
    UiText* text = nullptr;
    UiButton* button = nullptr;
    UiGroup* group = nullptr;
    UiScrollView* scroll = nullptr;
    UiAnimation* anim = nullptr;
    UiParticles* particles = nullptr;
    // The widget types are final, so an exact type match finds them without dynamic casts.
    // Statically linked, each type has one type_info object: comparing addresses avoids the
    // name comparison that type_info's operator== may fall back to.
    for (auto& owned : object.Components()) {
        Component* c = owned.get();
        const std::type_info* type = &typeid(*c);
        if (type == &typeid(UiRect)) {
            rect = static_cast<UiRect*>(c);
            continue;
        }
        if (!c->IsActiveAndEnabled()) continue;
        if (type == &typeid(UiImage)) image = static_cast<UiImage*>(c);
        else if (type == &typeid(UiText)) text = static_cast<UiText*>(c);
        else if (type == &typeid(UiButton)) button = static_cast<UiButton*>(c);
        else if (type == &typeid(UiGroup)) group = static_cast<UiGroup*>(c);
        else if (type == &typeid(UiScrollView)) scroll = static_cast<UiScrollView*>(c);
        else if (type == &typeid(UiAnimation)) anim = static_cast<UiAnimation*>(c);
        else if (type == &typeid(UiParticles)) particles = static_cast<UiParticles*>(c);
    }

    Vector2 offset = anim ? anim->VisualOffset() : Vector2{};
    float pressScale = button && button->pressed_ ? button->pressedScale : 1.0f;
    Frame f = parent;
    if (!root && rect) {
        Placed p = Place(*rect, parent.origin, parent.scale, parent.local, offset, pressScale);
        f = {p.origin, p.scale, p.local};
    } else if (!root) {
        // An object without a rectangle fills its parent.
        f.origin = parent.origin + Mul(parent.scale, offset);
    }
    UiBounds pixels = Bounds(f.origin, f.scale, f.local);
    if (rect) {
        rect->laidOut_ = true;
        rect->size_ = f.local.Size();
        rect->pixels_ = pixels;
        rect->canvas_ = {pixels.min / scale_, pixels.max / scale_};
    }

    if (group) {
        if (group->ignoreParentGroups) {
            ctx.alpha = group->alpha;
            ctx.interactable = group->interactable;
            ctx.blocksRaycasts = group->blocksRaycasts;
        } else {
            ctx.alpha *= group->alpha;
            ctx.interactable = ctx.interactable && group->interactable;
            ctx.blocksRaycasts = ctx.blocksRaycasts && group->blocksRaycasts;
        }
    }
    if (anim) {
        ctx.alpha *= anim->VisualAlpha();
        animations_.push_back(anim);
    }
    if (particles) particles_.push_back(particles);
    if (image || text || particles) {
        Node n{};
        n.object = &object;
        n.image = image;
        n.text = text;
        n.particles = particles;
        n.button = button;
        n.screen = screen;
        n.pixels = pixels;
        n.scale = f.scale;
        n.alpha = std::clamp(ctx.alpha, 0.0f, 1.0f);
        n.interactable = ctx.interactable && (!button || button->interactable);
        n.raycast = ctx.blocksRaycasts && ((image && image->raycastTarget) || (text && text->raycastTarget));
        n.clipped = ctx.clipped;
        n.clip = ctx.clip;
        n.layer = ctx.layer;
        nodes_.push_back(n);
    }
    if (scroll) {
        scrollViews_.push_back(scroll);
        scroll->pixelsPerUnit_ = std::max(std::fabs(f.scale.y), 1e-6f);
        ClampContent(*scroll, f);
        ctx.clip = ctx.clipped ? UiBounds::Intersect(ctx.clip, pixels) : pixels;
        ctx.clipped = true;
        if (scroll->keepDrawn && !ctx.layer) {
            ctx.layer = scroll;
            scroll->shownArea_ = ctx.clip;
        }
    }
    for (auto& child : object.Children())
        if (child->ActiveSelf()) Visit(*child, f, ctx, screen, false);
}

void UiSystem::ClampContent(UiScrollView& view, const Frame& viewport) {
    view.viewportLocal_ = viewport.local;
    view.laidOut_ = true;
    view.Clamp();
}

const UiSystem::Node* UiSystem::HitNode(Vector2 p) const {
    for (std::size_t i = nodes_.size(); i-- > 0;) {
        const Node& n = nodes_[i];
        if (!n.raycast || !n.pixels.Contains(p) || (n.clipped && !n.clip.Contains(p))) continue;
        if (!sorted_[static_cast<std::size_t>(n.screen)]->ReceivesInput()) continue;
        return &n;
    }
    return nullptr;
}

GameObject* UiSystem::HitTest(Vector2 pixels) {
    Layout();
    const Node* n = HitNode(pixels);
    return n ? n->object : nullptr;
}

void UiSystem::HandlePointer() {
    Input& in = engine_.GetInput();
    Vector2 p = in.PointerPosition();
    float dt = engine_.GetTime().UnscaledDeltaTime();
    auto buttonAt = [&](Vector2 at) -> UiButton* {
        const Node* n = HitNode(at);
        return n ? FindUp<UiButton>(n->object) : nullptr;
    };

    if (in.PointerDown()) {
        focusShown_ = false;  // the player has a pointer in hand again
        if (UiButton* old = pressButton_.Get()) old->pressed_ = false;
        const Node* n = HitNode(p);
        UiButton* b = n ? FindUp<UiButton>(n->object) : nullptr;
        UiScrollView* sv = n ? FindUp<UiScrollView>(n->object) : nullptr;
        pressButton_ = b && b->IsInteractable() ? b : nullptr;
        pressScroll_ = sv;
        if (sv) sv->StopMovement();
        pressStart_ = p;
        pressActive_ = true;
    }
    if (pressActive_) {
        UiScrollView* sv = pressScroll_.Get();
        if (sv && !sv->dragging_ && (p - pressStart_).Length() >= dragThreshold * scale_) {
            // A drag takes the press away from the button under it.
            if (UiButton* b = pressButton_.Get()) b->pressed_ = false;
            pressButton_.Reset();
            sv->BeginDrag(pressStart_);  // the content follows the finger from where it went down
        }
        if (sv && sv->dragging_) sv->Drag(p, dt);
        UiButton* b = pressButton_.Get();
        if (in.PointerUp() || !in.PointerHeld()) {
            if (b) {
                b->pressed_ = false;
                if (in.PointerUp() && buttonAt(p) == b) Dispatch(*b);
            }
            if (sv && sv->dragging_) sv->EndDrag();
            pressButton_.Reset();
            pressScroll_.Reset();
            pressActive_ = false;
        } else if (b) {
            b->pressed_ = buttonAt(p) == b;
        }
    }
    if (float wheel = in.WheelDelta(); wheel != 0) {
        const Node* n = HitNode(p);
        if (UiScrollView* sv = n ? FindUp<UiScrollView>(n->object) : nullptr) sv->Scroll(wheel);
    }
}

void UiSystem::Dispatch(UiButton& button) { button.Click(); }

std::vector<UiSystem::Target> UiSystem::FocusTargets() const {
    std::vector<Target> out;
    std::size_t top = sorted_.size();
    while (top-- > 0 && !sorted_[top]->ReceivesInput()) {}
    if (top >= sorted_.size()) return out;
    for (const Node& n : nodes_) {
        if (static_cast<std::size_t>(n.screen) != top || !n.raycast) continue;
        UiButton* b = FindUp<UiButton>(n.object);
        if (!b || !b->navigable || !b->IsInteractable()) continue;
        if (std::any_of(out.begin(), out.end(), [b](const Target& t) { return t.button == b; })) continue;
        const UiRect* r = b->Object().GetComponent<UiRect>();
        out.push_back({b, r && r->LaidOut() ? r->PixelRect() : n.pixels});
    }
    return out;
}

namespace {

template <class T>
const T* TargetOf(const std::vector<T>& targets, const UiButton* button) {
    for (const T& t : targets)
        if (t.button == button) return &t;
    return nullptr;
}

// Where the focus starts: the button its screen chose, else the one nearest the top-left.
template <class T>
const T* FirstTarget(const std::vector<T>& targets, float screenHeight) {
    const T* best = nullptr;
    float bestDistance = 0;
    for (const T& t : targets) {
        if (t.button->focusFirst) return &t;
        float d = (t.pixels.Center() - Vector2{0, screenHeight}).Length();
        if (!best || d < bestDistance) best = &t, bestDistance = d;
    }
    return best;
}

// The nearest button in the arrow's direction from `from`: a step straight along the arrow
// counts half as much as one across it, so the focus keeps to its row or column.
template <class T>
const T* NextTarget(const std::vector<T>& targets, const T& from, Vector2 direction) {
    const T* best = nullptr;
    float bestScore = 0;
    Vector2 c0 = from.pixels.Center();
    for (const T& t : targets) {
        Vector2 d = t.pixels.Center() - c0;
        float along = d.x * direction.x + d.y * direction.y;
        float across = std::fabs(d.x * direction.y - d.y * direction.x);
        if (along < 1) continue;  // beside or behind
        float score = along + 2 * across;
        if (!best || score < bestScore) best = &t, bestScore = score;
    }
    return best;
}

}  // namespace

void UiSystem::MoveFocusTo(UiButton* button, const std::vector<Target>& targets) {
    if (!focusShown_) focusClock_ = 0;
    focus_ = button;
    focusShown_ = button != nullptr;
    if (!button) return;
    // A button scrolled out of sight comes into view.
    UiScrollView* sv = FindUp<UiScrollView>(&button->Object());
    const UiRect* viewport = sv ? sv->Object().GetComponent<UiRect>() : nullptr;
    if (const Target* t = TargetOf(targets, button); t && viewport && viewport->LaidOut())
        sv->Reveal(t->pixels, viewport->PixelRect());
}

void UiSystem::HandleKeys() {
    Input& in = engine_.GetInput();
    struct Arrow {
        Key key;
        Vector2 direction;
    };
    static constexpr Arrow kArrows[] = {{Key::Up, {0, 1}}, {Key::Down, {0, -1}}, {Key::Left, {-1, 0}}, {Key::Right, {1, 0}}};
    const Arrow* arrow = nullptr;
    for (const Arrow& a : kArrows)
        if (in.KeyPressed(a.key)) arrow = &a;
    bool submit = in.KeyPressed(Key::Submit);
    if (!focusShown_ && !arrow && !submit) return;

    std::vector<Target> targets = FocusTargets();
    const Target* at = focusShown_ ? TargetOf(targets, focus_.Get()) : nullptr;
    if (!at) {
        // Shown for the first time, or its button went: the top screen's first button (the
        // key that showed it does nothing more).
        const Target* first = FirstTarget(targets, screenPixels_.y);
        MoveFocusTo(first ? first->button : nullptr, targets);
        return;
    }
    if (arrow) {
        if (const Target* next = NextTarget(targets, *at, arrow->direction)) MoveFocusTo(next->button, targets);
        return;
    }
    if (submit) Dispatch(*at->button);
}

void UiSystem::AfterUpdate() {
    Layout();
    HandlePointer();
    HandleKeys();
    float dt = engine_.GetTime().UnscaledDeltaTime();
    focusClock_ += dt;
    engine_.GetInput().SetFocusShown(FocusedButton() != nullptr);
    for (UiScrollView* sv : scrollViews_)
        if (sv->IsActiveAndEnabled() && !sv->dragging_) sv->Glide(dt);
    for (UiAnimation* a : animations_)
        if (a->IsActiveAndEnabled()) a->Advance(dt);
    for (UiParticles* p : particles_)
        if (p->IsActiveAndEnabled()) p->Advance(dt);
}

void UiSystem::DrawOverlay(Overlay2D& overlay) {
    Layout();
    // The ring goes over its own screen, under any drawn above it.
    const Node* focusNode = nullptr;
    if (UiButton* b = FocusedButton(); b && b->IsInteractable())
        for (const Node& n : nodes_)
            if (FindUp<UiButton>(n.object) == b) {
                focusNode = &n;
                break;
            }
    // The nodes of a scroll view kept drawn follow each other: they go to the overlay as one layer.
    UiScrollView* layer = nullptr;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        if (n.layer != layer) {
            if (layer) overlay.EndLayer();
            layer = n.layer;
            if (layer) overlay.BeginLayer(layer->cache_, layer->shownArea_.min, layer->shownArea_.max);
        }
        if (n.image) DrawImage(overlay, n);
        if (n.text) DrawText(overlay, n);
        if (n.particles) DrawParticles(overlay, n);
        bool screenEnds = i + 1 == nodes_.size() || nodes_[i + 1].screen != n.screen;
        if (focusNode && screenEnds && n.screen == focusNode->screen) {
            if (layer) overlay.EndLayer();  // the ring is drawn over the layer, not in it
            layer = nullptr;
            DrawFocus(overlay, *focusNode);
        }
    }
    if (layer) overlay.EndLayer();
}

void UiSystem::DrawParticles(Overlay2D& overlay, const Node& n) const {
    const UiParticles& ps = *n.particles;
    Vector2 centre = (n.pixels.min + n.pixels.max) * 0.5f;
    for (const UiParticles::Particle& p : ps.Particles()) {
        Color c = p.color;
        float left = p.life - p.age;
        c.a *= n.alpha * std::clamp(left / 0.4f, 0.0f, 1.0f);  // fades in its last 0.4 s
        if (c.a <= 0) continue;
        Vector2 at = centre + Vector2{p.position.x * n.scale.x, p.position.y * n.scale.y};
        float half = 0.5f * p.size * std::fabs(n.scale.y);
        float halfWidth = ps.flip ? half * std::max(0.15f, std::fabs(portable::Cos(p.phase))) : half;
        Quad2D q;
        q.min = {at.x - halfWidth, at.y - half};
        q.max = {at.x + halfWidth, at.y + half};
        q.color = c;
        q.texture = ps.texture.get();
        if (n.clipped) {
            q.clipMin = n.clip.min;
            q.clipMax = n.clip.max;
        }
        overlay.DrawQuad(q);
    }
}

namespace {

// A white ring with dark edges in a 128 x 128 picture, drawn in nine slices: its quarters make
// the corners of a rounded frame of any size, its middle rows and columns the sides. The band
// is `band` texels wide, so that drawn at any corner size it keeps about the same width.
constexpr float kRingTexels = 128, kRingRadius = 56;
constexpr float kRingBandUnits = 4.9f;  // the band's width on the screen, reference units

Image PaintFocusRing(float band) {
    int n = static_cast<int>(kRingTexels);
    Image image(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float r = Vector2{x + 0.5f - n * 0.5f, y + 0.5f - n * 0.5f}.Length();
            float outside = r - kRingRadius, inside = kRingRadius - band - r;  // > 0 off the band
            float off = std::max(outside, inside);
            float onBand = std::clamp(0.5f - off, 0.0f, 1.0f);      // the ring, its edge smoothed
            float edge = std::clamp(2.0f - off, 0.0f, 1.0f) * 0.45f;  // a dark line on either side
            float a = onBand + edge * (1 - onBand);
            float v = a > 0 ? onBand / a : 0;
            image.Set(x, y, {v, v, v, a});
        }
    return image;
}

}  // namespace

void UiSystem::DrawFocus(Overlay2D& overlay, const Node& anchor) const {
    const UiButton& button = *FocusedButton();
    const UiRect* rect = button.Object().GetComponent<UiRect>();
    UiBounds r = rect && rect->LaidOut() ? rect->PixelRect() : anchor.pixels;
    // A little outside the button, breathing slowly.
    float pulse = 0.5f + 0.5f * portable::Sin(focusClock_ * 4.0f);
    float gap = (6 + 3 * pulse) * scale_;
    Vector2 lo = r.min - Vector2{gap, gap}, hi = r.max + Vector2{gap, gap};
    // The corner slices at a size that makes the band about five reference units wide, or as
    // round as the button's own face, so that a round button gets a round ring.
    // The band lies a little inside its slices' outer edge (the ring's radius in the picture);
    // a larger corner moves it further in, so the frame grows by as much.
    const float standard = 26 * scale_, ringAt = kRingRadius / (kRingTexels * 0.5f);
    float corner = standard;
    if (const auto* face = button.Object().GetComponent<UiImage>())
        corner = std::max(corner, (face->cornerRadius * scale_ + gap) / ringAt);
    float grow = (corner - standard) * (1 - ringAt);
    lo = lo - Vector2{grow, grow};
    hi = hi + Vector2{grow, grow};
    corner = std::min({corner, (hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f});
    // One picture for each band width in texels that the corners' sizes call for.
    int band = std::clamp(static_cast<int>(std::lround(kRingTexels * 0.5f * kRingBandUnits * scale_ / corner)), 3, 40);
    std::shared_ptr<Texture>& ring = focusRings_[band];
    if (!ring) {
        ring = std::make_shared<Texture>([band] { return PaintFocusRing(static_cast<float>(band)); },
                                         "UiFocusRing" + std::to_string(band));
        ring->repeat = false;
    }
    const float xs[] = {lo.x, lo.x + corner, hi.x - corner, hi.x}, ys[] = {lo.y, lo.y + corner, hi.y - corner, hi.y};
    const float us[] = {0, 0.5f, 0.5f, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1) continue;  // nothing in the middle
            Quad2D q;
            q.min = {xs[i], ys[j]};
            q.max = {xs[i + 1], ys[j + 1]};
            if (q.max.x <= q.min.x || q.max.y <= q.min.y) continue;
            q.texture = ring.get();
            q.uvMin = {us[i], us[j]};
            q.uvMax = {us[i + 1], us[j + 1]};
            q.color = Color{1, 0.86f, 0.3f, (0.8f + 0.2f * pulse) * anchor.alpha};
            if (anchor.clipped) {
                q.clipMin = anchor.clip.min;
                q.clipMax = anchor.clip.max;
            }
            overlay.DrawQuad(q);
        }
}

void UiSystem::DrawImage(Overlay2D& overlay, const Node& n) const {
    const UiImage& image = *n.image;
    Color c = image.EffectiveColor();
    if (n.button) {
        const UiButton& b = *n.button;
        c = c * (!n.interactable ? b.disabledColor : b.pressed_ ? b.pressedColor : b.normalColor);
    }
    c.a *= n.alpha;
    if (c.a <= 0 || n.pixels.Empty()) return;
    if (n.clipped && !n.clip.Overlaps(n.pixels)) return;
    Quad2D q;
    q.min = n.pixels.min;
    q.max = n.pixels.max;
    q.color = c;
    q.texture = image.sprite.get();
    q.uvMin = image.uvMin;
    q.uvMax = image.uvMax;
    q.cornerRadius = image.cornerRadius * std::min(std::fabs(n.scale.x), std::fabs(n.scale.y));
    if (n.clipped) {
        q.clipMin = n.clip.min;
        q.clipMax = n.clip.max;
    }
    if (image.dropColor.a > 0 && (image.dropOffset.x != 0 || image.dropOffset.y != 0)) {
        // The solid drop under the image (a button's darker edge), in the same shape.
        Quad2D drop = q;
        Vector2 shift{image.dropOffset.x * n.scale.x, -image.dropOffset.y * n.scale.y};
        drop.min = q.min + shift;
        drop.max = q.max + shift;
        drop.color = image.dropColor;
        drop.color.a *= n.alpha;
        drop.texture = nullptr;
        overlay.DrawQuad(drop);
    }
    overlay.DrawQuad(q);
}

void UiSystem::DrawText(Overlay2D& overlay, const Node& n) {
    UiText& t = *n.text;
    TextStyle style = t.StyleFor(scale_);
    if (!t.rasterValid_ || t.rasterText_ != t.text || !SameStyle(style, t.rasterStyle_)) {
        Image pixels;
        std::function<Image()> again;
        if (!t.text.empty() && rasterizer_) {
            pixels = rasterizer_(t.text, style);
            ++t.rasterCount_;
            // Once uploaded or in the atlas the label lets its pixels go; the same words in the
            // same style paint them again should they be needed again.
            again = [rasterizer = rasterizer_, text = t.text, style] { return rasterizer(text, style); };
        }
        if (!t.texture_) t.texture_ = std::make_shared<Texture>(Image(), "UiText");
        t.texture_->SetPixels(std::move(pixels), std::move(again));
        t.texture_->repeat = false;
        t.rasterText_ = t.text;
        t.rasterStyle_ = style;
        t.rasterValid_ = true;
    }
    const Texture& tex = *t.texture_;
    if (tex.Empty() || n.alpha <= 0) return;
    // The picture is made at the canvas scale; element scales stretch it.
    Vector2 size{tex.Width() * std::fabs(n.scale.x) / scale_, tex.Height() * std::fabs(n.scale.y) / scale_};
    if (size.x <= 0 || size.y <= 0) return;
    int a = static_cast<int>(t.alignment);
    int col = a % 3, row = a / 3;
    const UiBounds& r = n.pixels;
    Vector2 c = r.Center();
    float x = col == 0 ? r.min.x : col == 1 ? c.x - size.x * 0.5f : r.max.x - size.x;
    float y = row == 0 ? r.max.y - size.y : row == 1 ? c.y - size.y * 0.5f : r.min.y;
    Quad2D q;
    q.min = {std::round(x), std::round(y)};
    q.max = q.min + size;
    if (n.clipped && !n.clip.Overlaps({q.min, q.max})) return;
    q.color = {1, 1, 1, n.alpha};
    q.texture = &tex;
    if (n.clipped) {
        q.clipMin = n.clip.min;
        q.clipMax = n.clip.max;
    }
    overlay.DrawQuad(q);
}

void UiSystem::PlayTree(GameObject& root, bool entering) {
    for (UiAnimation* a : root.GetComponents<UiAnimation>())
        if (a->Enabled()) a->Begin(entering);
    for (auto& child : root.Children())
        if (child->ActiveSelf()) PlayTree(*child, entering);
}

void UiSystem::PlayEntrance(GameObject& root) { PlayTree(root, true); }
void UiSystem::PlayExit(GameObject& root) { PlayTree(root, false); }

}  // namespace engine
