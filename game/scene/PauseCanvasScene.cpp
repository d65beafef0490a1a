#include "game/scene/ScreensScene.h"
#include "game/screens/PauseCanvas.h"

namespace flonkit {

PauseCanvas& BuildPauseCanvas(ScreenKit& kit) { return kit.Screen<PauseCanvas>("PauseCanvas", screen_order::kPause); }

}  // namespace flonkit
