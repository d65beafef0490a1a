// Draws a shared mesh with a material at its object's pose.
#pragma once

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

class MeshRenderer final : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshRef mesh, MaterialRef material) : mesh_(std::move(mesh)), material_(std::move(material)) {}
    // A copy (a template's clone) shares the mesh and the material, even a private copy.
    MeshRenderer(const MeshRenderer& o) : Component(o), mesh_(o.mesh_), material_(o.material_) {}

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

private:
    MeshRef mesh_;
    MaterialRef material_;
    bool ownsCopy_ = false;
};

}  // namespace engine
