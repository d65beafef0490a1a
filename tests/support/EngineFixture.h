// A headless engine with an in-memory settings store, for engine-level tests.
#pragma once

#include "engine/core/Simulation.h"

namespace testing_support {

inline engine::SimulationConfig FastConfig() {
    engine::SimulationConfig c;
    c.frameSeconds = 0.01f;
    c.fixedDeltaTime = 0.02f;
    return c;
}

}  // namespace testing_support
