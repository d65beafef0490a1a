#include "game/scene/ScreensScene.h"
#include "game/screens/OptionsCanvas.h"

namespace flonkit {

OptionsCanvas& BuildOptionsCanvas(ScreenKit& kit) { return kit.Screen<OptionsCanvas>("OptionsCanvas", screen_order::kPopup); }

}  // namespace flonkit
