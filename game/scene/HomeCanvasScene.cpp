#include "game/scene/ScreensScene.h"
#include "game/screens/HomeCanvas.h"

namespace flonkit {

HomeCanvas& BuildHomeCanvas(ScreenKit& kit) { return kit.Screen<HomeCanvas>("HomeCanvas", screen_order::kHome); }

}  // namespace flonkit
