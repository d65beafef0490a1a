// The assembly of the screens: each screen's layout, looks and button wiring in its own
// builder, and the canvas manager that holds them all.
#pragma once

#include "game/scene/ScreenKit.h"

namespace flonkit {

class CanvasManager;
class GameOverCanvas;
class GiftCanvas;
class HomeCanvas;
class InGameCanvas;
class MoreGamesCanvas;
class OptionsCanvas;
class PauseCanvas;
class ShopCanvas;

// Every screen, the canvas manager holding them and which screens each switches off while it
// is up; sets gm.canvasManager.
CanvasManager& BuildScreens(ScreenKit& kit);

// Draw order: the run's screen lowest, pop-ups over the home screen highest.
namespace screen_order {
inline constexpr int kInGame = 10, kHome = 20, kGameOver = 30, kPause = 40, kPopup = 50;
}

HomeCanvas& BuildHomeCanvas(ScreenKit& kit);
InGameCanvas& BuildInGameCanvas(ScreenKit& kit);
PauseCanvas& BuildPauseCanvas(ScreenKit& kit);
OptionsCanvas& BuildOptionsCanvas(ScreenKit& kit);
GameOverCanvas& BuildGameOverCanvas(ScreenKit& kit);
ShopCanvas& BuildShopCanvas(ScreenKit& kit);
GiftCanvas& BuildGiftCanvas(ScreenKit& kit);
MoreGamesCanvas& BuildMoreGamesCanvas(ScreenKit& kit);

}  // namespace flonkit
