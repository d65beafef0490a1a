// Engine systems (physics, rendering, audio, UI) hook into the frame through this interface.
// They are called in the order they were added, at fixed points of the frame.
#pragma once

namespace engine {

class System {
public:
    virtual ~System() = default;
    // At the very start of each frame, before pause events and behaviours: deliver what arrived
    // from outside since the last frame (the mobile services' answers).
    virtual void BeginFrame() {}
    // Inside each physics step, after the behaviours' FixedUpdate: step the world, deliver events.
    virtual void FixedStep(float /*stepSeconds*/) {}
    // After Update, routines and LateUpdate: advance effects and animations.
    virtual void AfterUpdate() {}
    // Draw the frame; `interpolation` is how far past the last physics step (0..1).
    virtual void Render(float /*interpolation*/) {}
    // After the end-of-frame routines, before destroyed objects go.
    virtual void EndOfFrame() {}
    // The application ends (Engine::Shutdown): write out and close what the system keeps on disk.
    virtual void Shutdown() {}
};

}  // namespace engine
