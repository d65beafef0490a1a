// The gift screen's layout: over the dimmed scene a "FREE GIFT" heading, a glow and the box in
// the middle (its lid and base each on a body of their own, laid on one centre), the gifts
// behind the box with their worth, the labels under it and confetti bursting from the middle.
// The box lives in a space of its own scaled up 80 times, so that its bobbing of 0.65 and its
// flight are in box heights.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/art/GiftArt.h"
#include "game/art/UiArt.h"
#include "game/scene/ScreensScene.h"
#include "game/screens/FadeControl.h"
#include "game/screens/GiftCanvas.h"
#include "game/screens/GiftPiece.h"

namespace flonkit {

namespace {

using engine::Color;
using engine::GameObject;
using engine::UiMotion;
using engine::UiMotionStep;

constexpr float kBoxScale = 80;  // reference units in one unit of the box's space

engine::UiParticles& Confetti(ScreenKit& kit, GameObject& root) {
    auto& p = kit.Confetti(root, "PFX_Fireworks", Centered({0, 60}, {10, 10}));
    p.burst = 120;
    p.lifetime = 2.4f;
    p.speed = 900;
    p.speedVariation = 0.6f;
    p.spread = 70;
    p.gravity = -1200;
    p.emitArea = {200, 60};
    return p;
}

// Soft motes of light rising round the closed box, or a sparkle round a revealed gift.
engine::UiParticles& Sparkles(ScreenKit& kit, GameObject& parent, const char* name, bool stream) {
    auto& p = kit.Element(parent, name, Fill()).AddComponent<engine::UiParticles>();
    p.texture = kit.Texture("gift.mote", [] { return art::StageLightImage(32); });
    p.colors = {Color::White(), palette::kGold, Color{1, 0.85f, 0.95f, 1}};
    p.burst = stream ? 6 : 40;
    p.rate = stream ? 10 : 6;
    p.lifetime = stream ? 1.8f : 1.2f;
    p.speed = stream ? 60 : 260;
    p.spread = stream ? 40 : 180;
    p.gravity = stream ? 20 : -120;
    p.drag = 1.2f;
    p.size = stream ? 26 : 30;
    p.flip = false;
    p.emitArea = stream ? engine::Vector2{260, 120} : engine::Vector2{80, 80};
    p.maxParticles = 96;
    p.seed = stream ? 0x61F7u : 0x61C0u;
    return p;
}

// A label that fades in on its entrance (and pops out).
engine::UiText& FadingLabel(ScreenKit& kit, GameObject& parent, const char* name, engine::Vector2 at, std::string text,
                            float size, Color colour) {
    engine::UiText& label = kit.Label(parent, name, Centered(at, {500, size * 1.4f}), std::move(text), size, colour);
    label.bold = true;
    label.outline = 2;
    label.outlineColor = {0.25f, 0.06f, 0.16f, 1};
    label.Object().AddComponent<engine::UiAnimation>(UiMotionStep{UiMotion::Fade, 0.5f, 0},
                                                     UiMotionStep{UiMotion::Pop, 0.3f, 0});
    return label;
}

// Shows `target` only while the screen is in one of the states from `first` to `last`: the
// glow behind the box while there is a gift, a gift's worth once it lies revealed.
class ShownInStates final : public engine::Behaviour {
public:
    ShownInStates(const GiftCanvas* screen, GameObject* shown, int from, int to)
        : canvas(screen), target(shown), first(from), last(to) {}
    ShownInStates(const ShownInStates& other) = default;
    const GiftCanvas* canvas;
    GameObject* target;
    int first, last;
    void Update() override { target->SetActive(canvas->stateFlag >= first && canvas->stateFlag <= last); }
};

GiftPiece& Half(ScreenKit& kit, GameObject& box, const char* name, engine::TextureRef picture, float mass) {
    GameObject& half = kit.Element(box, name, Centered({0, 0}, {4, 4}));
    kit.Picture(half, "Picture", Fill(), std::move(picture)).raycastTarget = false;
    auto& piece = half.AddComponent<GiftPiece>();
    piece.mass = mass;
    return piece;
}

}  // namespace

GiftCanvas& BuildGiftCanvas(ScreenKit& kit) {
    auto& canvas = kit.Screen<GiftCanvas>("GiftCanvas", screen_order::kPopup);
    GameObject& root = canvas.Object();
    canvas.darkPanelFade = &kit.DarkPanel(root, {0.03f, 0.02f, 0.08f, 0.84f});

    GameObject& window = kit.Element(root, "UIP_Window", Centered({0, 20}, {520, 820}));
    engine::UiText& title = kit.Label(window, "Title", Centered({0, 330}, {500, 90}), "FREE GIFT", 72, palette::kGold);
    title.bold = true;
    title.outline = 3;
    title.outlineColor = {0.45f, 0.12f, 0.05f, 1};
    title.Object().AddComponent<engine::UiAnimation>(UiMotionStep{UiMotion::Pop, 0.45f, 0},
                                                     UiMotionStep{UiMotion::Pop, 0.3f, 0});
    engine::UiImage& glow = kit.Picture(window, "Glow", Centered({0, 20}, {520, 520}),
                                        kit.Texture("gift.glow", [] { return art::StageLightImage(256); }),
                                        Color{1.0f, 0.9f, 0.65f, 0.9f});
    window.AddComponent<ShownInStates>(&canvas, &glow.Object(), 0, 2);

    // The gifts, in order of worth, behind the box; the holder bobs with it.
    GameObject& gifts = kit.Element(window, "Gifts", Centered({0, -40}, {230, 230}));
    canvas.giftsRb = &gifts;
    canvas.giftCollectParticle = &Sparkles(kit, gifts, "PFX_GiftCollect", false);
    for (int i = 0; i < art::kGiftCount; ++i) {
        GameObject& gift = kit.Element(gifts, fmt::format("Gift{}", i), Fill());
        kit.Picture(gift, "Picture", Fill(),
                    kit.Texture(fmt::format("gift.{}", i), [i] { return art::GiftImage(i, 256); }))
            .raycastTarget = false;
        engine::UiText& worth = kit.Label(gift, "Worth", Centered({0, -118}, {300, 70}),
                                          fmt::format("+{}", GiftCanvas::GiftWorth(i)), 60, palette::kGold);
        worth.bold = true;
        worth.outline = 3;
        worth.outlineColor = {0.40f, 0.20f, 0.02f, 1};
        gift.AddComponent<ShownInStates>(&canvas, &worth.Object(), 2, 2);
        gift.SetActive(false);
        canvas.GiftList.push_back(&gift);
    }
    canvas.shineParticle = &Sparkles(kit, gifts, "PFX_StageLight", true);

    // The box: two halves laid on one centre, in the box's own space.
    GameObject& box = kit.Element(window, "realgift", Centered({0, 40}, {4, 4}));
    box.GetTransform().SetLocalScale({kBoxScale, kBoxScale, 1});
    canvas.giftDownRb =
        &Half(kit, box, "DownParts", kit.Texture("gift.base", [] { return art::GiftBaseImage(320); }), 0.12f);
    canvas.giftTopRb =
        &Half(kit, box, "TopParts", kit.Texture("gift.lid", [] { return art::GiftLidImage(320); }), 0.06f);

    canvas.notAvailableImage =
        &kit.Picture(window, "NotAvailable", Centered({0, 10}, {300, 300}),
                     kit.Texture("gift.box", [] { return art::GiftBoxImage(320); }), Color{0.66f, 0.70f, 0.84f, 1});
    canvas.notAvailableImage->raycastTarget = false;
    canvas.notAvailableImage->Object().AddComponent<engine::UiAnimation>(UiMotionStep{UiMotion::Pop, 0.45f, 0},
                                                                         UiMotionStep{UiMotion::Pop, 0.3f, 0});

    canvas.openText = &FadingLabel(kit, window, "OpenText", {0, -270}, "Tap to open!", 54, Color::White());
    canvas.openText->Object().RequireComponent<engine::UiAnimation>().entrance = UiMotionStep{UiMotion::Pop, 0.45f, 0};
    canvas.nextGiftTimeText =
        &FadingLabel(kit, window, "NextGiftTimeText", {0, -250}, "Next Gift: 00:00:00", 46, palette::kText);
    canvas.notAvailableText =
        &FadingLabel(kit, window, "NotAvailableText", {0, -250}, "No gifts offline", 46, palette::kTextDim);
    canvas.continueText =
        &FadingLabel(kit, window, "ContinueText", {0, -325}, "Tap to continue", 38, palette::kTextDim);

    canvas.konfetiParticle = &Confetti(kit, root);
    return canvas;
}

}  // namespace flonkit
