#include "game/scene/ScreensScene.h"
#include "game/screens/GiftCanvas.h"

namespace flonkit {

GiftCanvas& BuildGiftCanvas(ScreenKit& kit) { return kit.Screen<GiftCanvas>("GiftCanvas", screen_order::kPopup); }

}  // namespace flonkit
