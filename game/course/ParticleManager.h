// Clones a named particle-effect template, plays it and destroys the clone once the effect
// has finished (its duration plus 1.5 s). A name that matches no template creates nothing.
#pragma once

#include <string_view>

#include "engine/math/Vector.h"
#include "engine/scene/Behaviour.h"

namespace flonkit {

class ParticleManager final : public engine::Behaviour {
public:
    // Under `goParent` at local (0, 0, -1), scale 1.
    engine::GameObject* CreateParticle(engine::GameObject& goParent, std::string_view particleName);
    engine::GameObject* CreateParticle(engine::GameObject& goParent, std::string_view particleName,
                                       engine::Vector3 position, engine::Vector3 scale);
    // At a world position with no parent; the scale is not applied.
    engine::GameObject* CreateParticle(std::string_view particleName, engine::Vector3 position, engine::Vector3 scale);

    engine::GameObject* useItemParticle = nullptr;
    engine::GameObject* itemFulfilledParticle = nullptr;
    engine::GameObject* appleCollectParticle = nullptr;
    engine::GameObject* giftCollectParticle = nullptr;

private:
    engine::GameObject* Template(std::string_view particleName) const;
    void PlayAndSchedule(engine::GameObject& clone);
};

}  // namespace flonkit
