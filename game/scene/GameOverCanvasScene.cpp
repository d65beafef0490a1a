// The game-over screen's layout: a card on the dimmed scene with the score, the best and the
// gems, a medal in its corner and the new-record badge over its top edge; confetti bursting
// from behind the badge; home, replay and share under the card and the extra life below them.
#include <cmath>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/math/Portable.h"
#include "engine/scene/GameObject.h"
#include "engine/text/Text.h"
#include "game/art/UiArt.h"
#include "game/scene/ScreensScene.h"
#include "game/screens/FadeControl.h"
#include "game/screens/GameOverCanvas.h"

namespace flonkit {

namespace {

using engine::Color;
using engine::GameObject;
using engine::UiMotion;
using engine::UiMotionStep;

// Makes the badge breathe: a slow swell of its scale, in unscaled time as the UI moves.
class Pulse final : public engine::Behaviour {
public:
    float amount = 0.06f;  // of the rest size
    float period = 0.9f;   // seconds
    void Update() override {
        // The time within the current swell, in double so that a long session keeps its precision.
        double cycles = GetEngine().GetTime().UnscaledTime() / period;
        auto phase = static_cast<float>(cycles - std::floor(cycles));
        float s = 1 + amount * engine::portable::Sin(2 * engine::kPi * phase);
        Object().GetTransform().SetLocalScale({s, s, 1});
    }
};

// A button the screen makes non-interactive is drawn faded as a whole, icon and caption too.
class FadeWhenDisabled final : public engine::Behaviour {
public:
    engine::UiButton* button = nullptr;
    engine::UiGroup* group = nullptr;
    void Update() override { group->alpha = button->interactable ? 1.0f : 0.42f; }
};

// Keeps the gem's picture just before the balance's text and the pair centred on the card,
// however long the number grows.
class IconBeforeText final : public engine::Behaviour {
public:
    engine::UiRect* icon = nullptr;
    engine::UiText* label = nullptr;
    float gap = 10;
    void LateUpdate() override {
        if (label->text == measured_) return;
        measured_ = label->text;
        float width = engine::MeasureText(label->text, {.sizePixels = label->fontSize, .bold = label->bold}).x;
        float iconWidth = icon->sizeDelta.x;
        float left = -(iconWidth + gap + width) / 2;
        icon->SetAnchoredPosition({left + iconWidth / 2, 0});
        label->Object().RequireComponent<engine::UiRect>().SetAnchoredPosition({left + iconWidth + gap + width / 2, 0});
    }

private:
    std::string measured_;
};

engine::UiParticles& Confetti(ScreenKit& kit, GameObject& parent) {
    auto& p = kit.Confetti(parent, "Konfeti", Centered({0, 250}, {10, 10}));
    p.burst = 110;
    p.lifetime = 2.6f;
    p.speed = 820;
    p.speedVariation = 0.55f;
    p.spread = 55;
    p.gravity = -1100;
    p.emitArea = {380, 40};
    return p;
}

GameObject& Medal(ScreenKit& kit, GameObject& card, const char* name, art::Medal medal, const char* texture) {
    engine::UiImage& image = kit.Picture(card, name, Centered({-196, 212}, {100, 100}),
                                         kit.Texture(texture, [medal] { return art::MedalImage(medal, 208); }));
    image.Object().AddComponent<engine::UiAnimation>(UiMotionStep{UiMotion::Pop, 0.5f, 0.25f},
                                                    UiMotionStep{UiMotion::Pop, 0.3f, 0});
    return image.Object();
}

GameObject& NewRecordBadge(ScreenKit& kit, GameObject& card) {
    GameObject& badge = kit.Element(card, "NewRecord", Centered({0, 252}, {340, 112}));
    badge.AddComponent<engine::UiAnimation>(UiMotionStep{UiMotion::Pop, 0.55f, 0.3f},
                                            UiMotionStep{UiMotion::Pop, 0.3f, 0});
    // The pulse scales an inner piece, so that it never fights the badge's own pop.
    GameObject& inner = kit.Element(badge, "Badge", Fill());
    inner.AddComponent<Pulse>();
    kit.Picture(inner, "Ribbon", Fill(),
                kit.Texture("art.newRecord", [] { return art::NewRecordBadgeImage(384, 128); }));
    engine::UiText& label = kit.Label(inner, "Text", Centered({0, 6}, {250, 56}), "NEW RECORD!", 31);
    label.outline = 2;
    label.outlineColor = {0.45f, 0.10f, 0.20f, 1};
    return badge;
}

}  // namespace

GameOverCanvas& BuildGameOverCanvas(ScreenKit& kit) {
    auto& canvas = kit.Screen<GameOverCanvas>("GameOverCanvas", screen_order::kGameOver);
    GameObject& root = canvas.Object();
    canvas.darkPanelFade = &kit.DarkPanel(root);

    GameObject& card = kit.Card(root, "Card", Centered({0, 150}, {460, 480}));
    canvas.konfetiParticle = &Confetti(kit, root);
    kit.Label(card, "ScoreCaption", Centered({0, 168}, {300, 44}), "SCORE", 34, palette::kTextDim);
    canvas.scoreText = &kit.Label(card, "ScoreText", Centered({0, 74}, {440, 150}), "0", 144);
    canvas.bestScoreText =
        &kit.Label(card, "BestScoreText", Centered({0, -30}, {400, 56}), "Best: 0", 42, palette::kGold);
    GameObject& divider = kit.Element(card, "Divider", Centered({0, -78}, {360, 4}));
    divider.AddComponent<engine::UiImage>(Color{1, 1, 1, 0.12f}).raycastTarget = false;
    // The gem balance: the gem's picture before the count.
    GameObject& gems = kit.Element(card, "Gems", Centered({0, -140}, {420, 70}));
    engine::UiImage& gem =
        kit.Picture(gems, "GemIcon", Centered({-118, 0}, {56, 56}), kit.IconTexture(art::Icon::Gem), palette::kOrange);
    canvas.currencyText = &kit.Label(gems, "CurrencyText", Centered({24, 0}, {340, 60}), "Gems: 0", 40);
    auto& beside = gems.AddComponent<IconBeforeText>();
    beside.icon = &gem.Object().RequireComponent<engine::UiRect>();
    beside.label = canvas.currencyText;
    canvas.medalGoldObject = &Medal(kit, card, "MedalGold", art::Medal::Gold, "art.medal.gold");
    canvas.medalSilverObject = &Medal(kit, card, "MedalSilver", art::Medal::Silver, "art.medal.silver");
    canvas.medalBronzeObject = &Medal(kit, card, "MedalBronze", art::Medal::Bronze, "art.medal.bronze");
    canvas.newRecordObject = &NewRecordBadge(kit, card);

    engine::UiButton& home = kit.Button(root, "HomeButton", Centered({-170, -185}, {112, 112}),
                                        {.face = palette::kBlue, .icon = art::Icon::Home});
    engine::UiButton& replay = kit.Button(root, "ReplayButton", Centered({0, -185}, {144, 144}),
                                          {.face = palette::kGreen, .icon = art::Icon::Replay, .iconScale = 0.62f});
    engine::UiButton& share = kit.Button(root, "ShareButton", Centered({170, -185}, {112, 112}),
                                         {.face = palette::kPurple, .icon = art::Icon::Share});
    engine::UiButton& revive = kit.Button(
        root, "ExtraLifeButton", Centered({0, -325}, {340, 96}),
        {.face = palette::kPink, .icon = art::Icon::ExtraLife, .caption = "Extra life", .captionSize = 36});
    // The video mark: this one is paid for by watching an advert.
    GameObject& mark = kit.Element(revive.Object(), "VideoMark", At({1, 1}, {-14, -10}, {52, 52}));
    auto& markFace = mark.AddComponent<engine::UiImage>(palette::kGold);
    markFace.cornerRadius = 26;
    markFace.raycastTarget = false;
    kit.Picture(mark, "Icon", Centered({2, 0}, {28, 28}), kit.IconTexture(art::Icon::Play),
                Color{0.35f, 0.18f, 0.05f, 1});
    auto& faded = revive.Object().AddComponent<FadeWhenDisabled>();
    faded.button = &revive;
    faded.group = &revive.Object().AddComponent<engine::UiGroup>();
    canvas.reviveButton = &revive;

    canvas.OnClick(home, [&canvas] { canvas.HomeButton_Click(); });
    canvas.OnClick(replay, [&canvas] { canvas.ReplayButton_Click(); });
    canvas.OnClick(revive, [&canvas] { canvas.ExtraLifeButton_Click(); });
    canvas.OnClick(share, [&canvas] { canvas.ShareButton_Click(); });
    return canvas;
}

}  // namespace flonkit
