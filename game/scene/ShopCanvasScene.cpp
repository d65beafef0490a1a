#include "game/scene/ScreensScene.h"
#include "game/screens/ShopCanvas.h"

namespace flonkit {

ShopCanvas& BuildShopCanvas(ScreenKit& kit) { return kit.Screen<ShopCanvas>("ShopCanvas", screen_order::kPopup); }

}  // namespace flonkit
