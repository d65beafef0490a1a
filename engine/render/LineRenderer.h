// A polyline drawn as a camera-facing ribbon: lasers, paths. Points are in world space or in
// the object's space; the width goes from startWidth at the first point to endWidth at the last.
#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

class LineRenderer final : public Component {
public:
    std::vector<Vector3> points;
    bool useWorldSpace = true;
    float startWidth = 0.1f;  // world units
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();

    LineRenderer() = default;
    LineRenderer(const LineRenderer& o)
        : Component(o), points(o.points), useWorldSpace(o.useWorldSpace), startWidth(o.startWidth),
          endWidth(o.endWidth), startColor(o.startColor), endColor(o.endColor), material_(o.material_) {}

    void OnEnable() override;
    void OnDisable() override;

    int PositionCount() const { return static_cast<int>(points.size()); }
    void SetPositionCount(int count) { points.resize(count < 0 ? 0 : static_cast<std::size_t>(count)); }
    void SetPosition(int index, Vector3 p) { points.at(static_cast<std::size_t>(index)) = p; }
    Vector3 GetPosition(int index) const { return points.at(static_cast<std::size_t>(index)); }
    void SetWidth(float start, float end) {
        startWidth = start;
        endWidth = end;
    }

    const MaterialRef& SharedMaterial() const { return material_; }
    void SetSharedMaterial(MaterialRef m) {
        material_ = std::move(m);
        ownsCopy_ = false;
    }
    // A private copy made on the first call (so one laser fades alone).
    const MaterialRef& Material();

private:
    MaterialRef material_;
    bool ownsCopy_ = false;
};

}  // namespace engine
