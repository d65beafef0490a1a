#include "game/scene/ScreensScene.h"
#include "game/screens/InGameCanvas.h"

namespace flonkit {

InGameCanvas& BuildInGameCanvas(ScreenKit& kit) { return kit.Screen<InGameCanvas>("InGameCanvas", screen_order::kInGame); }

}  // namespace flonkit
