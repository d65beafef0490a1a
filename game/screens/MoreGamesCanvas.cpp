/*
 * Builds one clickable entry per usable catalogue record and fills in the icons as their downloads
 * finish. Show opens the screen and calls PrepareGamesList, which clones the template, places each
 * copy and starts an icon routine for it; the routine waits frame by frame, passes the reply to
 * DecodeIcon and swaps the picture. A failed download or decode is logged and costs only that
 * entry's icon. The entries are kept in gamesList, which stops a second build once it holds
 * something.
 */
#include "game/screens/MoreGamesCanvas.h"

#include <algorithm>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/screens/FadeControl.h"
#include "game/screens/IconDecode.h"
#include "game/screens/TellwickGame.h"
#include "game/services/SoundManager.h"
#include "platform/net/Http.h"
#include "platform/url/UrlOpener.h"

namespace flonkit {
namespace {

GameManager& Game() { return *GameManager::Current; }

}  // namespace

void MoreGamesCanvas::Start() {
    gamesList.clear();
    HideNow();
}

void MoreGamesCanvas::Show() {
    Object().SetActive(true);
    darkPanelFade->FadeIn(0.5f);
    BaseCanvas::Show();
    PrepareGamesList();
}

void MoreGamesCanvas::PrepareGamesList() {
    // With no usable record the list stays empty, so the next Show tries again.
    if (!gamesList.empty()) return;
    const std::string& ownId = Game().GAME_IDENTIFIER;
    for (TellwickGameData& record : Game().dataManager->ServerDataCache()) {
        if (record.ID == ownId || !record.MarketUrl || record.MarketUrl->empty()) continue;
        engine::GameObject& clone = GetEngine().GetScene().Instantiate(*gameItemPrefab, contentPanel);
        TellwickGame& game = clone.RequireComponent<TellwickGame>();
        // The record is copied, so writing Index below leaves the cached catalogue untouched.
        // Index counts accepted entries only, which keeps skipped records from leaving holes in
        // the grid.
        game.Data = record;
        game.Data.Index = static_cast<int>(gamesList.size());
        int index = game.Data.Index;
        // Even indexes go left, odd ones right, and the integer division gives the row: index 3
        // lands at x 80, y -175.
        clone.RequireComponent<engine::UiRect>().SetAnchoredPosition(
            {index % 2 == 0 ? -kColumnX : kColumnX, -kRowHeight * static_cast<float>(index / 2)});
        clone.GetTransform().SetLocalScale({1, 1, 1});
        game.NameText->SetText(ShownName(game.Data.Name));
        StartRoutine(downloadGameImageCoroutine(&game));
        OnClick(clone.RequireComponent<engine::UiButton>(), [this, &game] { Game_Click(game); });
        gamesList.push_back(&game);
    }
    auto& content = contentPanel->RequireComponent<engine::UiRect>();
    // Adding one rounds an odd count up: 5 games take 3 rows and a height of 525, while an empty
    // list gets the least height, 420.
    float rows = static_cast<float>((gamesList.size() + 1) / 2);
    content.sizeDelta = {kContentWidth, std::clamp(kRowHeight * rows, kLeastContentHeight, kMostContentHeight)};
    content.SetAnchoredPosition({content.AnchoredPosition().x, -10000});
}

void MoreGamesCanvas::DownloadGameImage(TellwickGame& game) { StartRoutine(downloadGameImageCoroutine(&game)); }

// `game` is used again after the waits, so the entry must outlive the routine.
engine::Routine MoreGamesCanvas::downloadGameImageCoroutine(TellwickGame* game) {
    platform::Http* http = GetEngine().GetSystem<platform::Http>();
    if (http == nullptr) co_return;
    // The call goes with the routine: a screen closed meanwhile drops the icon still to come.
    platform::HttpCall call(*http, {game->Data.ImageUrl.value_or(""), kMostIconBytes, iconTimeoutSeconds});
    while (!call.Done()) co_await engine::NextFrame{};
    const platform::HttpReply& reply = call.Reply();
    if (!reply.Succeeded()) {
        engine::Log().info("more games: no icon for entry {}: {}", game->Data.Index,
                           reply.failure != platform::HttpFailure::None ? platform::FailureName(reply.failure)
                                                                        : "status " + std::to_string(reply.status));
        co_return;
    }
    DecodedIcon icon = DecodeIcon(reply.body);
    if (icon.error != IconError::None) {
        engine::Log().info("more games: no icon for entry {}: {}", game->Data.Index, FailureName(icon.error));
        co_return;
    }
    if (!Object().ActiveInHierarchy()) co_return;
    auto texture = std::make_shared<engine::Texture>(std::move(icon.image), "MoreGamesIcon");
    texture->repeat = false;
    game->IconImage->sprite = std::move(texture);
    game->IconImage->color = engine::Color::White();
}

void MoreGamesCanvas::Game_Click(TellwickGame& game) {
    Game().soundManager->Play_Sound("butonClick", 0.4f);
    // Without a UrlOpener the tap only makes its sound.
    if (auto* opener = GetEngine().GetSystem<platform::UrlOpener>()) opener->Open(game.Data.MarketUrl.value_or(""));
}

void MoreGamesCanvas::Close_Click() {
    Game().soundManager->Play_Sound("butonClick", 0.4f);
    darkPanelFade->FadeOut(0.75f);
    Hide();
}

}  // namespace flonkit
