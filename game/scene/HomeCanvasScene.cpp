// The home screen's layout: the title with its sparkles and the best score at the top, the big
// play button (or play beside earn) in the middle, two rows of round buttons under it, the gift
// and more-games buttons in the top corners; the back key's double-press quit beside it.
#include <cmath>

#include "engine/math/Portable.h"
#include "engine/scene/GameObject.h"
#include "game/core/GameManager.h"
#include "game/scene/ScreensScene.h"
#include "game/screens/AndroidQuit.h"
#include "game/screens/FadeControl.h"
#include "game/screens/HomeCanvas.h"
#include "game/services/SoundManager.h"

namespace flonkit {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// The sound button's icon follows the mute choice, whichever screen changed it.
class MuteIcon final : public engine::Behaviour {
public:
    MuteIcon(engine::UiImage* icon, engine::TextureRef on, engine::TextureRef off)
        : image(icon), soundOn(std::move(on)), soundOff(std::move(off)) {}
    MuteIcon(const MuteIcon& other) = default;

    engine::UiImage* image;
    engine::TextureRef soundOn, soundOff;

    void Update() override {
        if (GameManager::Current && GameManager::Current->soundManager)
            image->sprite = GameManager::Current->soundManager->isMute() ? soundOff : soundOn;
    }
};

// A highlight's glow breathes: it swells and brightens about once a second, paused or not.
class Pulse final : public engine::Behaviour {
public:
    explicit Pulse(engine::UiImage* glow) : image(glow) {}
    Pulse(const Pulse& other) = default;

    engine::UiImage* image;
    float period = 1.1f;

    void Update() override {
        constexpr float kTau = 6.2831853f;
        auto seconds = static_cast<float>(GetEngine().GetTime().UnscaledTime());
        float wave = 0.5f + 0.5f * engine::portable::Sin(kTau * seconds / period);
        float s = 1 + 0.12f * wave;
        GetTransform().SetLocalScale({s, s, 1});
        image->color.a = 0.45f + 0.45f * wave;
    }
};

engine::UiParticles& Sparkles(ScreenKit& kit, GameObject& on, Vector2 area, float rate, std::uint32_t seed) {
    auto& p = on.AddComponent<engine::UiParticles>();
    p.texture = kit.Texture("home.sparkle", [] { return art::StageLightImage(32); });
    p.colors = {Color::White(), palette::kGold, Color{0.70f, 0.90f, 1, 1}};
    p.rate = rate;
    p.lifetime = 1.3f;
    p.speed = 36;
    p.speedVariation = 0.7f;
    p.spread = 180;
    p.gravity = 0;
    p.drag = 0.4f;
    p.size = 18;
    p.sizeVariation = 0.6f;
    p.flip = false;
    p.emitArea = area;
    p.maxParticles = 64;
    p.seed = seed;
    return p;
}

engine::UiButton& RoundButton(ScreenKit& kit, GameObject& parent, const char* name, Vector2 at, float side,
                              Color face, art::Icon icon) {
    return kit.Button(parent, name, Centered(at, {side, side}), {.face = face, .icon = icon});
}

}  // namespace

HomeCanvas& BuildHomeCanvas(ScreenKit& kit) {
    HomeCanvas& home = kit.Screen<HomeCanvas>("HomeCanvas", screen_order::kHome);
    GameObject& root = home.Object();
    home.darkPanelFade = &kit.DarkPanel(root, {0.02f, 0.03f, 0.10f, 0.42f});

    // The title at the top, sparkling.
    GameObject& title = kit.Element(root, "Title", At({0.5f, 1}, {0, -168}, {480, 200}));
    title.AddComponent<engine::UiAnimation>(engine::UiMotionStep{engine::UiMotion::Pop, 0.55f, 0},
                                            engine::UiMotionStep{engine::UiMotion::Pop, 0.3f, 0});
    // The picture carries the game's name in its own lettering.
    kit.Picture(title, "TitleImage", Fill(), kit.Texture("home.title", [] { return art::TitleImage(480, 200); }));
    GameObject& sparkles = kit.Element(title, "TitleParticles", Fill());
    home.titleParticles = &Sparkles(kit, sparkles, {460, 180}, 14, 0x51A7u);
    home.titleParticles->burst = 10;

    engine::UiText& best = kit.Label(root, "HighScoreText", At({0.5f, 1}, {0, -296}, {460, 52}), "", 44, palette::kGold);
    best.Object().AddComponent<engine::UiAnimation>(engine::UiMotionStep{engine::UiMotion::Pop, 0.45f, 0.15f},
                                                    engine::UiMotionStep{engine::UiMotion::Pop, 0.3f, 0});
    home.highScoreText = &best;

    // Play (alone, or beside earn) over two rows of round buttons.
    GameObject& window = kit.Element(root, "ButtonWindow", Centered({0, -70}, {520, 600}));
    home.buttonWindow = &window;
    home.playButton = &RoundButton(kit, window, "PlayButton", {0, 110}, 230, palette::kGreen, art::Icon::Play).Object();
    home.playButton2 = &RoundButton(kit, window, "PlayButton2", {-112, 120}, 210, palette::kGreen, art::Icon::Play).Object();
    engine::UiButton& earn = RoundButton(kit, window, "EarnButton", {122, 120}, 190, palette::kOrange, art::Icon::EarnGems);
    home.earnButton = &earn.Object();
    home.earnButton->FindChild("Icon")->RequireComponent<engine::UiRect>().SetAnchoredPosition({0, 20});
    kit.Label(*home.earnButton, "Text", Centered({0, -52}, {170, 50}), "+100", 40);
    // The shine sits on the earn button, so it is seen only in the two-button layout.
    GameObject& shine = kit.Element(*home.earnButton, "EarnButtonShine", Fill());
    Sparkles(kit, shine, {190, 190}, 9, 0xEA27u).Play();
    home.earnButtonShineParticle = &shine;

    struct Small {
        const char* name;
        Vector2 at;
        Color face;
        art::Icon icon;
        GameObject** field;
    };
    GameObject* sound = nullptr;
    const Small smalls[] = {
        {"ShopButton", {-150, -100}, palette::kOrange, art::Icon::Shop, &home.shopButton},
        {"LeaderBoardButton", {0, -100}, palette::kPurple, art::Icon::Leaderboard, &home.leaderBoardButton},
        {"AchievementsButton", {150, -100}, palette::kPurple, art::Icon::Achievements, &home.achievementsButton},
        {"RateButton", {-150, -240}, palette::kBlue, art::Icon::Rate, &home.rateButton},
        {"OptionsButton", {0, -240}, palette::kBlue, art::Icon::Options, &home.optionsButton},
        {"SoundButton", {150, -240}, palette::kBlue, art::Icon::SoundOn, &sound},
    };
    float delay = 0.1f;
    for (const Small& s : smalls) {
        *s.field = &RoundButton(kit, window, s.name, s.at, 118, s.face, s.icon).Object();
        (*s.field)->RequireComponent<engine::UiAnimation>().entrance.delay = delay;  // a cascade, row by row
        delay += 0.06f;
    }
    sound->AddComponent<MuteIcon>(&sound->FindChild("Icon")->RequireComponent<engine::UiImage>(),
                                  kit.IconTexture(art::Icon::SoundOn), kit.IconTexture(art::Icon::SoundOff));

    // The gift (with its highlight) and more games in the top corners; more games stays
    // hidden until the catalogue comes with the network features.
    home.giftButton = &RoundButton(kit, root, "GiftButton", {0, 0}, 110, palette::kPink, art::Icon::Gift).Object();
    auto& giftRect = home.giftButton->RequireComponent<engine::UiRect>();
    giftRect.anchorMin = giftRect.anchorMax = {0, 1};
    giftRect.SetAnchoredPosition({84, -84});
    engine::UiImage& glow = kit.Picture(*home.giftButton, "PFX_StageLight", Centered({0, 0}, {190, 190}),
                                        kit.Texture("home.stagelight", [] { return art::StageLightImage(128); }));
    glow.Object().AddComponent<Pulse>(&glow);
    glow.Object().SetActive(false);
    GameObject& holder = kit.Element(root, "MoreGamesHolder", At({1, 1}, {-84, -84}, {110, 110}));
    home.moreGamesButton = &kit.Button(holder, "MoreGamesButton", Fill(), {.face = palette::kBlue, .icon = art::Icon::MoreGames})
                                .Object();
    holder.SetActive(false);

    // The first Show pops everything in from nothing, as every later one does after a close.
    for (engine::UiAnimation* animation : root.GetComponentsInChildren<engine::UiAnimation>(true)) {
        animation->restScale = engine::Vector3{1, 1, 1};
        animation->GetTransform().SetLocalScale({0, 0, 0});
    }

    auto bind = [&home](GameObject* button, void (HomeCanvas::*handler)()) {
        home.OnClick(button->RequireComponent<engine::UiButton>(), [&home, handler] { (home.*handler)(); });
    };
    bind(home.playButton, &HomeCanvas::PlayButton_Click);
    bind(home.playButton2, &HomeCanvas::PlayButton_Click);
    bind(home.earnButton, &HomeCanvas::EarnButton_Click);
    bind(home.rateButton, &HomeCanvas::RateButton_Click);
    bind(home.optionsButton, &HomeCanvas::OptionsButton_Click);
    bind(sound, &HomeCanvas::SoundButton_Click);
    bind(home.leaderBoardButton, &HomeCanvas::LeaderBoardButton_Click);
    bind(home.achievementsButton, &HomeCanvas::AchievementsButton_Click);
    bind(home.shopButton, &HomeCanvas::ShopButton_Click);
    bind(home.giftButton, &HomeCanvas::GiftButton_Click);
    bind(home.moreGamesButton, &HomeCanvas::MoreGamesButton_Click);

    // The back key works on every screen, paused or not: it lives beside the screens.
    kit.scene.CreateObject("AndroidQuit").AddComponent<AndroidQuit>();
    return home;
}

}  // namespace flonkit
