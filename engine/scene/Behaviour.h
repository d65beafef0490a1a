// Behaviours: components with per-frame and per-physics-step callbacks, physics events,
// application pause events and timed routines. Gameplay moves in FixedUpdate, visuals in Update.
// A callback a behaviour does not override costs nothing after its first frame.
#pragma once

#include <cstdint>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

namespace engine {

class Collider;
struct Collision;

class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other) {}

    // Once, before the object's first frame or physics step.
    virtual void Start() {}
    virtual void Update() { Unwanted(kWantsUpdate); }
    virtual void FixedUpdate() { Unwanted(kWantsFixedUpdate); }
    virtual void LateUpdate() { Unwanted(kWantsLateUpdate); }

    // Physics events, delivered after each physics step (never from inside the solver).
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    // The application went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Starts a timed routine on this behaviour: it runs at once up to its first wait and ends
    // when this object is deactivated or destroyed. On an inactive object it does not start.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

private:
    friend class Scene;
    // A callback that is not overridden takes its behaviour off that callback's list.
    void Unwanted(std::uint8_t callback);
    static constexpr std::uint8_t kWantsUpdate = 1, kWantsFixedUpdate = 2, kWantsLateUpdate = 4;
    std::uint8_t wants_ = kWantsUpdate | kWantsFixedUpdate | kWantsLateUpdate;
    bool started_ = false;
    bool startQueued_ = false;
    std::int32_t slot_ = -1;  // index in the scene's dispatch list
};

}  // namespace engine
