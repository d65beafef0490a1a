// The character shop: a pop-up over the home screen with the gem balance and a scrolling panel of
// character windows, one per costume. It buys costumes with gems and chooses the one the ball wears
// from the next run on; ownership, prices and the worn costume stay the costume manager's, the
// balance the gem manager's. The windows, their controls and their looks are the scene's: the shop
// finds them by name when it is created.
#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "game/screens/BaseCanvas.h"

namespace engine {
class GameObject;
class UiImage;
class UiText;
}  // namespace engine

namespace flonkit {

class FadeControl;

class ShopCanvas final : public BaseCanvas {
public:
    // Window backgrounds of owned costumes: the worn one green, the others blue.
    static constexpr engine::Color kWornColor = engine::Color::FromBytes(172, 221, 49);
    static constexpr engine::Color kOwnedColor = engine::Color::FromBytes(0, 190, 255);

    FadeControl* darkPanelFade = nullptr;  // set in the scene
    int activeTab = 0;                     // 1: the characters tab
    engine::GameObject* charsPanel = nullptr;
    engine::GameObject* charsPanelView = nullptr;    // the panel's scrolling content
    engine::GameObject* charsPanelScroll = nullptr;  // its scroll bar
    engine::UiImage* charsButtonImage = nullptr;
    engine::UiText* charsButtonText = nullptr;
    engine::UiText* currencyText = nullptr;
    std::vector<engine::GameObject*> charWindows;  // tagged "CharWindow", named "CharWindow<id>"

    std::string ClassName() const override { return "ShopCanvas"; }

    // Activates the shop, fades its dark panel in over 0.5 s, then opens it.
    void Show() override;
    // 1 selects the characters tab (and clicks).
    void Init(int panelID);
    void CharsButton_Click();
    // Selects a tab: every tab dimmed, this one's button white, its panel (and scroll bar) on.
    void ActivateTab(engine::GameObject* panel, engine::GameObject* scroll, engine::UiImage* btn,
                     engine::UiText* btnText);
    void ClearAllTabs();
    // Redraws every window from the current ownership and worn costume.
    void PrepareCharMenu();
    // Buys when the balance covers the price and the costume is not owned yet; otherwise nothing
    // happens at all (no gems, no sound).
    void BuyChar_Click(int charID);
    // Wears the costume; the scene offers it only on owned windows.
    void ChangeActiveChar_Click(int charID);
    void Close_Click();

    // Finds the windows, the balance, the panel, its tab and its scroll bar by name.
    void Awake() override;
    void Start() override { HideNow(); }
    // The balance follows the gem count.
    void Update() override;

    // The costume number in a window's name ("CharWindow7" -> 7); 0 when there is none.
    static int CharIdOf(const engine::GameObject& window);
};

}  // namespace flonkit
