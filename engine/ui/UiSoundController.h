// The UI animation kit's own sound: the object carrying this component also carries an audio
// listener and one source for the kit's interface sounds, heard at full volume wherever the
// object sits. A game that keeps one listener for its scene leaves a listener on such an object
// alone (UiSoundController::Carries tells); which listener sources are heard by stays the
// game's choice (AudioSystem::HearThrough).
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSource;
class GameObject;

class UiSoundController final : public Component {
public:
    UiSoundController() = default;
    UiSoundController(const UiSoundController& o) : Component(o) {}  // a copy finds its own source

    // Adds the listener and the source when the object has none.
    void Awake() override;

    // Plays `clip` once at `volume` (0..1), overlapping the kit's other sounds; nothing when
    // the clip is missing or the component is switched off.
    void Play(const AudioClipRef& clip, float volume);

    // True when `object` carries a UiSoundController.
    static bool Carries(const GameObject& object);

private:
    AudioSource* source_ = nullptr;
};

}  // namespace engine
