// The shop's layout: the gem balance at the top, a card with the characters tab, the close button
// and a scrolling grid of 21 character windows, three to a row. Each window shows its costume's
// portrait; an unowned one a question-mark background and its price on a buy button, an owned one a
// blue background (green with a check mark when worn).
//
// A window's controls: while its costume is not owned, the question-mark background and the price
// button both buy it. Once owned, the shop switches those two off and a tap anywhere on the window
// wears it; the window's own button takes no clicks before that, so the choosing control is never
// reachable on a costume the player does not have.
#include <algorithm>
#include <string>

#include "engine/text/Text.h"
#include "game/player/CostumeManager.h"
#include "game/player/CostumeType.h"
#include "game/scene/ScreensScene.h"
#include "game/screens/FadeControl.h"
#include "game/screens/ShopCanvas.h"

namespace flonkit {

using engine::Color;
using engine::GameObject;
using engine::UiMotion;
using engine::UiMotionStep;
using engine::Vector2;

namespace {

constexpr int kColumns = 3;
constexpr Vector2 kWindowSize{140, 172};
constexpr float kGap = 12, kPadding = 8;
constexpr int kPortraitPixels = 192;
const Color kLockedColor{0.22f, 0.27f, 0.43f, 1};  // the background of a window not owned yet

// A rectangle inset from its parent's edges by the given reference units.
engine::UiRectDef Inset(float left, float right, float top, float bottom) {
    return {.anchorMin = {0, 0},
            .anchorMax = {1, 1},
            .anchoredPosition = {(left - right) / 2, (bottom - top) / 2},
            .sizeDelta = {-(left + right), -(top + bottom)}};
}

// Follows what the shop drew on its window: the check mark on the worn (green) one, and the
// window's own button (wear) taking clicks only once the question-mark background is gone.
class CharWindowLook final : public engine::Behaviour {
public:
    engine::UiImage* background = nullptr;
    GameObject* questionBackground = nullptr;
    GameObject* check = nullptr;
    engine::UiButton* wear = nullptr;

    void Update() override {
        check->SetActive(background->color == ShopCanvas::kWornColor);
        wear->interactable = !questionBackground->ActiveSelf();
    }
};

// Moves the scroll bar's handle with the panel's content and sizes it to the part in view.
class ScrollHandle final : public engine::Behaviour {
public:
    engine::UiRect* viewport = nullptr;
    engine::UiRect* content = nullptr;
    engine::UiRect* track = nullptr;
    engine::UiRect* handle = nullptr;

    void LateUpdate() override {
        if (!viewport->LaidOut() || !content->LaidOut() || !track->LaidOut()) return;
        float shown = viewport->Size().y, whole = content->Size().y, room = track->Size().y;
        float length = whole > shown ? std::max(40.0f, room * shown / whole) : room;
        float range = whole - shown;
        float along = range > 0 ? std::clamp(content->AnchoredPosition().y / range, 0.0f, 1.0f) : 0;
        handle->sizeDelta = {handle->sizeDelta.x, length};
        handle->SetAnchoredPosition({0, -(room - length) * along});
    }
};

void BuildCharWindow(ScreenKit& kit, ShopCanvas& canvas, GameObject& panel, int id,
                     const engine::TextureRef& questionMark) {
    int row = (id - 1) / kColumns, column = (id - 1) % kColumns;
    Vector2 centre{kPadding + column * (kWindowSize.x + kGap) + kWindowSize.x / 2,
                   -(kPadding + row * (kWindowSize.y + kGap) + kWindowSize.y / 2)};
    GameObject& window = kit.Element(panel, "CharWindow" + std::to_string(id), At({0, 1}, centre, kWindowSize));
    window.SetTag("CharWindow");
    window.AddComponent<engine::UiAnimation>(UiMotionStep{UiMotion::Pop, 0.45f, 0.2f + 0.08f * row},
                                             UiMotionStep{UiMotion::Pop, 0.3f, 0});
    auto& wear = window.AddComponent<engine::UiButton>();
    wear.interactable = false;  // until the costume is owned (CharWindowLook)
    canvas.OnClick(wear, [&canvas, id] { canvas.ChangeActiveChar_Click(id); });

    GameObject& item = kit.Element(window, "ItemBackground", Fill());
    auto& background = item.AddComponent<engine::UiImage>(kLockedColor);
    background.cornerRadius = 24;

    // Invisible but hit: the whole window buys while it is up.
    GameObject& question = kit.Element(window, "QuestionBackground", Fill());
    question.AddComponent<engine::UiImage>(Color::Clear());
    // Question marks peeking out from behind the portrait: what is in here is still to be won.
    kit.Picture(question, "Mark", At({0, 1}, {24, -30}, {30, 44}), questionMark, Color{1, 1, 1, 0.28f});
    kit.Picture(question, "Mark2", At({1, 1}, {-24, -30}, {30, 44}), questionMark, Color{1, 1, 1, 0.28f});
    auto& buyHere = question.AddComponent<engine::UiButton>();
    // The window does not shrink under the finger; its price button does.
    buyHere.pressedScale = 1;
    canvas.OnClick(buyHere, [&canvas, id] { canvas.BuyChar_Click(id); });

    kit.Picture(window, "Portrait", Centered({0, 18}, {128, 128}), kit.Texture("portrait." + std::to_string(id), [id] {
        return art::CostumePortrait(id, kPortraitPixels);
    }));

    engine::UiButton& price = kit.Button(window, "CharButton", At({0.5f, 0}, {0, 30}, {118, 46}),
                                         {.face = palette::kOrange,
                                          .icon = art::Icon::Gem,
                                          .caption = std::to_string(CostumeManager::GetCostumePrice(id)),
                                          .captionSize = 28,
                                          .iconScale = 0.72f});
    canvas.OnClick(price, [&canvas, id] { canvas.BuyChar_Click(id); });

    GameObject& check = kit.Element(window, "Check", At({1, 1}, {-18, -18}, {46, 46}));
    auto& checkFace = check.AddComponent<engine::UiImage>(palette::kGreen);
    checkFace.cornerRadius = 23;
    checkFace.raycastTarget = false;
    kit.Picture(check, "Icon", Centered({0, 0}, {30, 30}), kit.IconTexture(art::Icon::Check));
    check.SetActive(false);

    auto& look = window.AddComponent<CharWindowLook>();
    look.background = &background;
    look.questionBackground = &question;
    look.check = &check;
    look.wear = &wear;
}

// The question mark of the windows not owned yet: one picture for all of them, made from the label
// font the first time it is drawn (on the frame's thread, where the fonts live).
engine::TextureRef QuestionMarkTexture() {
    return std::make_shared<engine::Texture>(
        [] {
            engine::TextStyle style{.sizePixels = 160, .bold = true};
            return engine::RasterizeText("?", style);
        },
        "shop.questionMark");
}

}  // namespace

ShopCanvas& BuildShopCanvas(ScreenKit& kit) {
    auto& canvas = kit.Screen<ShopCanvas>("ShopCanvas", screen_order::kPopup);
    GameObject& root = canvas.Object();
    canvas.darkPanelFade = &kit.DarkPanel(root);

    // The balance: a gem and the bare number.
    GameObject& currency = kit.Element(root, "CurrencyBar", At({0.5f, 1}, {0, -66}, {232, 76}));
    auto& pill = currency.AddComponent<engine::UiImage>(Color{0, 0, 0, 0.45f});
    pill.cornerRadius = 38;
    pill.raycastTarget = false;
    currency.AddComponent<engine::UiAnimation>(UiMotionStep{UiMotion::SlideFromTop, 0.5f, 0.1f},
                                               UiMotionStep{UiMotion::SlideFromTop, 0.3f, 0});
    kit.Picture(currency, "Icon", At({0, 0.5f}, {40, 0}, {54, 54}), kit.IconTexture(art::Icon::Gem), palette::kGold);
    kit.Label(currency, "Text", Inset(76, 20, 0, 0), "0", 46);

    // The card ends clear of the banner along the bottom edge. It is flat: on software GL every
    // layer over the whole window costs a frame's worth of time at 120 frames per second, so the
    // shop draws no shadows and no well.
    GameObject& window = kit.Element(root, "UIP_Window", Centered({0, -14}, {508, 744}));
    auto& card = window.AddComponent<engine::UiImage>(palette::kCard);
    card.cornerRadius = 36;
    window.AddComponent<engine::UiAnimation>(UiMotionStep{UiMotion::Pop, 0.5f, 0},
                                             UiMotionStep{UiMotion::Pop, 0.35f, 0});

    // The characters tab: its face is tinted by the shop (white when selected, grey otherwise) over
    // the tab's own colour.
    engine::UiButton& tab = kit.Button(window, "CharsButton", At({0.5f, 1}, {0, -54}, {280, 72}),
                                       {.face = Color::White(),
                                        .icon = art::Icon::Shop,
                                        .caption = "Characters",
                                        .captionSize = 30,
                                        .cornerRadius = 22});
    tab.Object().RequireComponent<engine::UiImage>().SetMaterialColor(palette::kBlue);
    tab.Object().RequireComponent<engine::UiImage>().dropColor =
        Color{palette::kBlue.r * 0.62f, palette::kBlue.g * 0.62f, palette::kBlue.b * 0.62f, 1};
    canvas.OnClick(tab, [&canvas] { canvas.CharsButton_Click(); });

    engine::UiButton& close = kit.Button(window, "CloseButton", At({1, 1}, {-46, -54}, {76, 76}),
                                         {.face = palette::kGrey, .icon = art::Icon::Close});
    canvas.OnClick(close, [&canvas] { canvas.Close_Click(); });

    // The panel clips and scrolls the grid of windows.
    GameObject& charsPanel = kit.Element(window, "CharsPanel", Inset(18, 38, 110, 22));
    charsPanel.AddComponent<engine::UiImage>(Color::Clear());  // catches the wheel and drags between windows
    int rows = (kCostumeCount + kColumns - 1) / kColumns;
    float height = 2 * kPadding + rows * kWindowSize.y + (rows - 1) * kGap;
    GameObject& content = kit.Element(
        charsPanel, "Panel", {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .sizeDelta = {0, height}});
    // Kept drawn while it stands still: the windows' pictures, labels and buttons are then shaded
    // once a frame, as one picture over the card.
    charsPanel.AddComponent<engine::UiScrollView>(&content).keepDrawn = true;

    engine::TextureRef questionMark = QuestionMarkTexture();
    for (int id = 1; id <= kCostumeCount; ++id) BuildCharWindow(kit, canvas, content, id, questionMark);

    // The scroll bar along the panel's right edge, its handle following the content.
    GameObject& scroll = kit.Element(
        window, "CharsPanelScroll",
        {.anchorMin = {1, 0}, .anchorMax = {1, 1}, .anchoredPosition = {-22, -44}, .sizeDelta = {12, -148}});
    auto& track = scroll.AddComponent<engine::UiImage>(Color{0, 0, 0, 0.25f});
    track.cornerRadius = 6;
    track.raycastTarget = false;
    GameObject& handle = kit.Element(
        scroll, "Handle", {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .sizeDelta = {0, 80}});
    auto& handleImage = handle.AddComponent<engine::UiImage>(Color{1, 1, 1, 0.7f});
    handleImage.cornerRadius = 6;
    handleImage.raycastTarget = false;
    auto& follow = scroll.AddComponent<ScrollHandle>();
    follow.viewport = &charsPanel.RequireComponent<engine::UiRect>();
    follow.content = &content.RequireComponent<engine::UiRect>();
    follow.track = &scroll.RequireComponent<engine::UiRect>();
    follow.handle = &handle.RequireComponent<engine::UiRect>();
    return canvas;
}

}  // namespace flonkit
