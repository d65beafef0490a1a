/*
 * Applies the fixed aspect to the object's camera at Start, and at Awake records the orientation,
 * a square screen counting as not portrait.
 */
#include "game/core/CameraManager.h"

#include "engine/core/Engine.h"

namespace flonkit {

void CameraManager::Start() { Object().RequireComponent<engine::Camera>().aspect = targetRatio; }

void CameraResizer::Awake() {
    camera = &Object().RequireComponent<engine::Camera>();
    engine::Vector2 screen = GetEngine().GetInput().ScreenSize();
    isPortrait = screen.x < screen.y;
    if (blackFrame) frameTransform = blackFrame->Find("Canvas/DarkPanel");
}

}  // namespace flonkit
