// Draws a shared mesh with a material at its object's pose. A mesh may also be drawn in the bars
// of a letterboxed camera (`inBars`), so that the picture seems to go on to the window's edges
// while everything else stays inside it.
#pragma once

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

// Where outside the camera's picture a mesh goes on being drawn.
enum class InBars {
    None,            // only in the picture
    AboveAndBelow,   // also in the bars above and below it (they add no width to what is seen)
    All,             // in every bar, beside the picture too (a backdrop: water, ground)
};

class MeshRenderer final : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshRef mesh, MaterialRef material) : mesh_(std::move(mesh)), material_(std::move(material)) {}
    // A copy (a template's clone) shares the mesh and the material, even a private copy.
    MeshRenderer(const MeshRenderer& o)
        : Component(o), inBars(o.inBars), mesh_(o.mesh_), material_(o.material_) {}

    void OnEnable() override;
    void OnDisable() override;

    const MeshRef& SharedMesh() const { return mesh_; }
    void SetSharedMesh(MeshRef mesh) { mesh_ = std::move(mesh); }
    // The material shared with other renderers; changing it changes them all.
    const MaterialRef& SharedMaterial() const { return material_; }
    void SetSharedMaterial(MaterialRef material) {
        material_ = std::move(material);
        ownsCopy_ = false;
    }
    // This renderer's own material: a copy of the shared one made on the first call, so
    // changes stay on this object. Null when there is no material.
    const MaterialRef& Material();

    // Seen past the camera's picture, in the bars around it, at the picture's scale.
    InBars inBars = InBars::None;

private:
    MeshRef mesh_;
    MaterialRef material_;
    bool ownsCopy_ = false;
};

}  // namespace engine
