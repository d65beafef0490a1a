// A player's click in the headless driver: pressed in one frame, released at the same point in
// the next, then a frame for what follows.
#pragma once

#include <cstdint>

#include "engine/core/Simulation.h"

namespace testing_support {

// True when the game saw the press or the release (no overlay took them).
inline bool Click(engine::Simulation& sim, engine::Vector2 at) {
    const engine::Input& in = sim.GetEngine().GetInput();
    bool seen = false;
    sim.beforeFrame = [&](std::int64_t) { seen |= in.PointerDown() || in.PointerUp(); };
    sim.PressPointer(at);
    sim.Step(1);
    sim.ReleasePointer(at);
    sim.Step(2);
    sim.beforeFrame = nullptr;
    return seen;
}

}  // namespace testing_support
