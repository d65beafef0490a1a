// Camera framing: a fixed 2:3 picture whatever the screen's shape, scaled to fill it; and the
// screen's orientation recorded when the camera is made.
#pragma once

#include "engine/render/Camera.h"
#include "engine/scene/Behaviour.h"

namespace flonkit {

class CameraManager final : public engine::Behaviour {
public:
    void Start() override;
    float targetRatio = 2.0f / 3.0f;
};

class CameraResizer final : public engine::Behaviour {
public:
    void Awake() override;

    engine::Camera* camera = nullptr;
    bool isPortrait = true;
    engine::GameObject* blackFrame = nullptr;  // an optional frame overlay
    engine::GameObject* frameTransform = nullptr;  // its "Canvas/DarkPanel"
};

}  // namespace flonkit
