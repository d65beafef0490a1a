#include "game/scene/ScreensScene.h"
#include "game/screens/MoreGamesCanvas.h"

namespace flonkit {

MoreGamesCanvas& BuildMoreGamesCanvas(ScreenKit& kit) { return kit.Screen<MoreGamesCanvas>("MoreGamesCanvas", screen_order::kPopup); }

}  // namespace flonkit
