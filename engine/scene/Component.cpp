/*
 * Passes component and behaviour requests on to the scene that owns the object, so that switching,
 * routines and dispatch flags are kept in one place.
 */
#include "engine/scene/Component.h"

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

Transform& Component::GetTransform() const { return object_->GetTransform(); }
Scene& Component::GetScene() const { return object_->GetScene(); }
Engine& Component::GetEngine() const { return object_->GetScene().GetEngine(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // A component not yet attached has no object, so only the flag changes and the scene reads it
    // later.
    if (object_) object_->GetScene().OnEnabledChanged(*this);
}

RoutineId Behaviour::StartRoutine(Routine routine) {
    if (!Object().ActiveInHierarchy() || Object().IsDestroyRequested()) return {};
    return GetScene().Routines().Start(std::move(routine), *this);
}

// Reached from the base callbacks, so an override that calls its base version also drops itself
// from that list.
void Behaviour::Unwanted(std::uint8_t callback) {
    wants_ &= static_cast<std::uint8_t>(~callback);
    GetScene().SyncSlot(*this);
}

void Behaviour::StopRoutine(RoutineId id) { GetScene().Routines().Stop(id); }

void Behaviour::StopAllRoutines() { GetScene().Routines().StopAll(*this); }

}  // namespace engine
