// The optional face parts of a ball (ears, horns, snouts, beaks), switched on by the costume
// the ball is dressed in. Each field points at a part under the ball template.
#pragma once

#include <array>

#include "engine/scene/Behaviour.h"

namespace flonkit {

class Costume final : public engine::Behaviour {
public:
    void RemapReferences(const engine::CloneMap& map) override;

    engine::GameObject *birdHair = nullptr, *birdMouth = nullptr, *cowBurun = nullptr, *cowEars = nullptr,
                       *cowHorn = nullptr, *duckMouth = nullptr, *giraffeBurun = nullptr, *giraffeEar = nullptr,
                       *giraffeHorn = nullptr, *ladybugHorn = nullptr, *pandaBurun = nullptr, *pandaEar = nullptr,
                       *pigBurun = nullptr, *pigEars = nullptr, *sealionMouth = nullptr;

    // The fifteen part fields, in declared order.
    std::array<engine::GameObject**, 15> Parts() {
        return {&birdHair, &birdMouth, &cowBurun, &cowEars, &cowHorn, &duckMouth, &giraffeBurun, &giraffeEar,
                &giraffeHorn, &ladybugHorn, &pandaBurun, &pandaEar, &pigBurun, &pigEars, &sealionMouth};
    }
};

}  // namespace flonkit
