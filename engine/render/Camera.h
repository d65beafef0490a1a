// The camera and the light: what the world is seen from and lit by. The camera's pose is
// its object's transform (looking along its +z, y up); its picture keeps `aspect` and is
// fitted centred into the screen, so every screen shape shows the same part of the world.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Matrix4.h"
#include "engine/scene/Component.h"

namespace engine {

// A rectangle in pixels from the bottom-left corner.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
};

enum class CameraFit {
    // The largest rectangle of `aspect` inside the screen; the bars show the background colour
    // and the meshes whose renderer says so (MeshRenderer::inBars), at the picture's scale.
    Letterbox,
    Stretch,    // the whole screen, the picture squeezed to `aspect`
};

class Camera final : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float aspect = 0;        // width / height of the picture; 0 follows the screen
    float nearClip = 0.3f;   // world units
    float farClip = 1000;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    bool isMain = false;     // preferred as the main camera over the first enabled one
    CameraFit fit = CameraFit::Letterbox;
    // Laid over the bars beside the picture (a wide screen), under the overlay, so that the
    // picture reads as the field of play and what enters it at its edges does not seem to pop up.
    Color besideShade = Color::Clear();

    void OnEnable() override;
    void OnDisable() override;

    // Width / height actually used for a screen of this size (pixels).
    float AspectFor(Vector2 screen) const { return aspect > 0 ? aspect : (screen.y > 0 ? screen.x / screen.y : 1); }
    // Where the picture lands on a screen of this size.
    PixelRect ViewportFor(Vector2 screen) const;
    Matrix4 ProjectionMatrix(Vector2 screen) const;
    // From the transform's current pose (the renderer uses the interpolated one when drawing).
    Matrix4 ViewMatrix() const;
    static Matrix4 ViewMatrixFor(Vector3 position, Quaternion rotation);
    // A world point in screen pixels from the bottom-left; z is the distance in front of the
    // camera (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 world, Vector2 screen) const;
    // The same point in the picture's 0..1 coordinates (bottom-left 0, 0).
    Vector3 WorldToViewportPoint(Vector3 world, Vector2 screen) const;
};

// Parallel light along its object's +z (the transform's forward), plus an ambient term.
class DirectionalLight final : public Component {
public:
    Color color = Color::White();
    float intensity = 1;
    Color ambientColor{0.35f, 0.38f, 0.45f, 1};

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
