// The engine's smoke test: a scene of lit, textured meshes, a line, a particle burst and a UI
// screen whose button animates in, plays a sound on click and shows a label.
#pragma once

#include "engine/core/Engine.h"

namespace flonkit {

void BuildEngineDemo(engine::Engine& engine);

}  // namespace flonkit
