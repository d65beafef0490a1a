#include "game/scene/ScreensScene.h"
#include "game/screens/GameOverCanvas.h"

namespace flonkit {

GameOverCanvas& BuildGameOverCanvas(ScreenKit& kit) { return kit.Screen<GameOverCanvas>("GameOverCanvas", screen_order::kGameOver); }

}  // namespace flonkit
