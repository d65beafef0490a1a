// The back key (Escape, a gamepad's B) quits when pressed twice within 2 s; the first press
// shows "Press again to quit". The 2 s run in game time, so they stand still while the game is
// paused. The quit is the engine's own, which ends the loop and flushes the settings.
// It lives on an object of its own that stays active for the whole session.
#pragma once

#include "engine/scene/Behaviour.h"

namespace flonkit {

class AndroidQuit final : public engine::Behaviour {
public:
    AndroidQuit() = default;
    AndroidQuit(const AndroidQuit& other) = default;

    // Seconds left in which a second press quits.
    float exitTimer = 0;

    void Update() override;
};

}  // namespace flonkit
