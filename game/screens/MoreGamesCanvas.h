// The more-games screen: the maker's other games from the cached catalogue as a scrolling grid
// of two columns, each entry a copy of the template with its name and, once downloaded, its
// icon; a tap opens the game's store page. The list is built on the first opening that finds
// games and kept for the rest of the launch. Icons still downloading when the screen closes
// are given up: their entries keep the template's picture.
// Its looks and layout belong to the scene assembly, which sets the fields up to gamesList.
#pragma once

#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "game/screens/BaseCanvas.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace flonkit {

class FadeControl;
class TellwickGame;

class MoreGamesCanvas final : public BaseCanvas {
public:
    // Layout of the grid, in reference units.
    static constexpr float kColumnX = 80;     // entries at -80 and +80
    static constexpr float kRowHeight = 175;  // rows downwards
    static constexpr float kContentWidth = 392;
    static constexpr float kLeastContentHeight = 420;
    static constexpr float kMostContentHeight = 10000;
    // Icon downloads: each within its time-out.
    float iconTimeoutSeconds = 10;

    FadeControl* darkPanelFade = nullptr;
    engine::GameObject* gameItemPrefab = nullptr;  // a template carrying TellwickGame, a rectangle and a button
    engine::GameObject* contentPanel = nullptr;    // the scrolled container
    engine::GameObject* scrollBar = nullptr;
    std::vector<TellwickGame*> gamesList;

    std::string ClassName() const override { return "MoreGamesCanvas"; }
    void Start() override;
    void Show() override;

    void PrepareGamesList();
    void DownloadGameImage(TellwickGame& game);
    engine::Routine downloadGameImageCoroutine(TellwickGame* game);

    void Game_Click(TellwickGame& game);
    void Close_Click();
};

}  // namespace flonkit
