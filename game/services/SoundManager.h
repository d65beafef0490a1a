// Sound effects by name, the looping music and the player's mute choice. Effects play as
// one-shots on a pool of at most 16 audio sources on the listener's object; while muted, all
// output is paused and nothing new is started.
#pragma once

#include <string_view>

#include "engine/audio/Audio.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"

namespace flonkit {

class SoundManager final : public engine::Behaviour {
public:
    static constexpr int kMaxSources = 16;

    void Start() override;

    // Plays the clip field of that name once at `vol`; unknown names and empty fields play nothing.
    void Play_Sound(std::string_view soundName, float vol);
    // Waits `seconds` of game time, then Play_Sound.
    engine::Routine PlaySoundWithDelay(float seconds, std::string soundName, float vol);
    void PlaySoundOneShot(const engine::AudioClipRef& pAudioClip, float vol);
    void PlayMusic(const engine::AudioClipRef& pAudioClip);
    void Play_Music() { PlayMusic(gameMusic); }
    bool IsMusicPlaying() const;
    void StopAllAudio();
    void ToggleMute();
    void InitAudioListener();

    // The stored mute choice; every read also pauses or resumes all output to match it.
    bool isMute() const;
    void SetIsMute(bool mute);

    // The clip of a sound name, or null (names are matched exactly, case included).
    engine::AudioClipRef ClipByName(std::string_view soundName) const;
    // Sets the clip field of that name; false when there is no such field.
    bool SetClipByName(std::string_view soundName, engine::AudioClipRef clip);

    // Clips, set in the scene. The field name is the sound's name.
    engine::AudioClipRef butonClick, buy, gameOver, highScore, gameMusic, itemCollected, jump, scream, splashWater,
        wave, teleport, explosion, hoopHit, basket, electroShock;
    float soundVolume = 1;  // kept for the scene; each request carries its own volume
    float musicVolume = 0.4f;

private:
    engine::GameObject* ListenerObject() const;
    engine::AudioSource& AddSource(engine::GameObject& on) const;
};

}  // namespace flonkit
