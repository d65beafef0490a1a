#include "engine/ui/UiSoundController.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"

namespace engine {

void UiSoundController::Awake() {
    GameObject& object = Object();
    if (!object.GetComponent<AudioListener>()) object.AddComponent<AudioListener>();
    source_ = object.GetComponent<AudioSource>();
    if (!source_) {
        source_ = &object.AddComponent<AudioSource>();
        source_->playOnAwake = false;
        // Interface sounds do not fade with distance from whichever listener is heard.
        source_->minDistance = 1e9f;
        source_->maxDistance = 1e9f;
    }
}

void UiSoundController::Play(const AudioClipRef& clip, float volume) {
    if (!clip || !source_ || !IsActiveAndEnabled()) return;
    source_->PlayOneShot(clip, volume);
}

bool UiSoundController::Carries(const GameObject& object) { return object.GetComponent<UiSoundController>() != nullptr; }

}  // namespace engine
