// Marks an object whose pose moves in the physics step (a body, the following camera): it is
// drawn between its last two physics poses, so motion stays smooth when frames outnumber steps.
// Its children are drawn relative to the interpolated pose.
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class Interpolate final : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    // The object was placed rather than moved: draw it where it is, without a trail.
    void Teleport();

    // The pose drawn in the last frame.
    Vector3 DrawnPosition() const { return drawnPosition; }
    Quaternion DrawnRotation() const { return drawnRotation; }

    // Kept by the renderer.
    Vector3 prevPosition, curPosition, snapPosition, snapPrevPosition, drawnPosition;
    Quaternion prevRotation, curRotation, snapRotation, snapPrevRotation, drawnRotation;
    int stepsSeen = 0;
    bool primed = false;
};

}  // namespace engine
