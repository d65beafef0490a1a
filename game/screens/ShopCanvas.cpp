/*
 * Sells costumes for gems and lets an owned one be worn. Awake collects the parts that the other
 * methods use without a check, so it must run before them. Init or CharsButton_Click brings up the
 * characters tab, whose windows PrepareCharMenu draws; buying and changing costume write to the
 * managers and then redraw the same way. The gem balance is instead read again on every Update, so
 * a purchase needs no refresh of its own.
 */
#include "game/screens/ShopCanvas.h"

#include <charconv>
#include <string>

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"
#include "game/core/GameManager.h"
#include "game/course/GemManager.h"
#include "game/player/CostumeManager.h"
#include "game/screens/FadeControl.h"
#include "game/services/SoundManager.h"

namespace flonkit {

namespace {
void PlaySound(const char* name, float volume) { GameManager::Current->soundManager->Play_Sound(name, volume); }
}  // namespace

// Parses the number after the ten-character prefix and stops at the first character that is no
// digit, so "CharWindow12" gives 12. A name of ten characters or fewer, or one with no number
// there, leaves the initial 0. The prefix is skipped by length, without being compared.
int ShopCanvas::CharIdOf(const engine::GameObject& window) {
    constexpr std::size_t kPrefix = 10;  // "CharWindow"
    const std::string& name = window.Name();
    int id = 0;
    if (name.size() > kPrefix) std::from_chars(name.data() + kPrefix, name.data() + name.size(), id);
    return id;
}

// Replaces the base creation: the shop looks its parts up instead.
void ShopCanvas::Awake() {
    charWindows = GetScene().FindObjectsWithTag("CharWindow");
    currencyText = &Object().Require("CurrencyBar/Text").RequireComponent<engine::UiText>();
    engine::GameObject& window = Object().Require("UIP_Window");
    charsPanel = &window.Require("CharsPanel");
    charsPanelView = &charsPanel->Require("Panel");
    charsPanelView->GetTransform().SetLocalPosition({0, 0, 0});
    engine::GameObject& charsButton = window.Require("CharsButton");
    charsButtonImage = &charsButton.RequireComponent<engine::UiImage>();
    charsButtonText = &charsButton.Require("Text").RequireComponent<engine::UiText>();
    charsPanelScroll = &window.Require("CharsPanelScroll");
}

void ShopCanvas::Update() { currencyText->SetText(std::to_string(GameManager::Current->gemManager->GemCount())); }

void ShopCanvas::Show() {
    Object().SetActive(true);
    darkPanelFade->FadeIn(0.5f);
    BaseCanvas::Show();
}

void ShopCanvas::Init(int panelID) {
    // Any other panelID leaves the tabs as they are.
    if (panelID == 1) CharsButton_Click();
}

void ShopCanvas::CharsButton_Click() {
    activeTab = 1;
    ActivateTab(charsPanel, charsPanelScroll, charsButtonImage, charsButtonText);
    PrepareCharMenu();
}

void ShopCanvas::ActivateTab(engine::GameObject* panel, engine::GameObject* scroll, engine::UiImage* btn,
                             engine::UiText* btnText) {
    // Dimming comes first because it also covers the chosen tab: run later, it would switch that
    // tab's panel off again.
    ClearAllTabs();
    btn->color = engine::Color::White();
    btnText->color = engine::Color::White();
    panel->SetActive(true);
    if (scroll) scroll->SetActive(true);
    PlaySound("butonClick", 0.4f);
}

void ShopCanvas::ClearAllTabs() {
    charsPanel->SetActive(false);
    charsPanelScroll->SetActive(false);
    charsButtonImage->color = {0.5f, 0.5f, 0.5f, 1};
    charsButtonText->color = {0.78f, 0.78f, 0.78f, 1};
}

void ShopCanvas::PrepareCharMenu() {
    CostumeManager& costumes = *GameManager::Current->costumeManager;
    int worn = static_cast<int>(costumes.PlayerCostumeType());
    for (engine::GameObject* window : charWindows) {
        int charID = CharIdOf(*window);
        if (costumes.IsCostumeAvailable(charID)) {
            // An owned window loses its question cover and its price button. Nothing in this
            // method switches them back on: it only follows a costume from not owned to owned.
            window->Require("QuestionBackground").SetActive(false);
            window->Require("CharButton").SetActive(false);
            window->Require("ItemBackground").RequireComponent<engine::UiImage>().color =
                charID == worn ? kWornColor : kOwnedColor;
        } else {
            window->Require("CharButton/Text")
                .RequireComponent<engine::UiText>()
                .SetText(std::to_string(CostumeManager::GetCostumePrice(charID)));
        }
    }
}

void ShopCanvas::BuyChar_Click(int charID) {
    GameManager& gm = *GameManager::Current;
    int balance = gm.gemManager->GemCount();
    int price = CostumeManager::GetCostumePrice(charID);
    // Both refusals come before anything is changed. A balance equal to the price is enough: 50
    // gems for a price of 50 leaves 0.
    if (balance < price || gm.costumeManager->IsCostumeAvailable(charID)) return;
    gm.gemManager->SetGemCount(balance - price);
    gm.costumeManager->BuyCostume(charID);
    gm.costumeManager->SetPlayerCostumeType(static_cast<CostumeType>(charID));
    engine::Log().debug("ShopCanvas: costume {} bought for {} gems", charID, price);
    // Redrawn once the costume is both bought and worn, so its window goes straight to the worn
    // colour.
    PrepareCharMenu();
    PlaySound("buy", 0.25f);
}

void ShopCanvas::ChangeActiveChar_Click(int charID) {
    PlaySound("butonClick", 0.4f);
    GameManager::Current->costumeManager->SetPlayerCostumeType(static_cast<CostumeType>(charID));
    PrepareCharMenu();
}

void ShopCanvas::Close_Click() {
    PlaySound("butonClick", 0.4f);
    darkPanelFade->FadeOut(0.75f);
    Hide();
}

}  // namespace flonkit
