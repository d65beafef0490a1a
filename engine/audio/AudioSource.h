// Audio sources and the listener: components that play clips in the scene and hear them.
// A source has one clip of its own (Play/Stop/Pause, looping or not; the only thing that makes
// IsPlaying true) and any number of one-shots overlapping on top of it. Its loudness is
// volume * distance roll-off towards the listener * the listener volume (unless ignored).
// Playback itself is the AudioSystem's; these components only hold settings and handles.
#pragma once

#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSystem;

enum class AudioRolloffMode : std::uint8_t {
    Logarithmic,  // full volume inside minDistance, then minDistance / distance, held past maxDistance
    Linear,       // full volume inside minDistance, falling in a straight line to silence at maxDistance
};

// The gain (0..1) a source at `distance` world units from the listener is heard with.
float RolloffGain(AudioRolloffMode mode, float minDistance, float maxDistance, float distance);

// Identifies one play of one voice of the mixer; stale once that play has ended.
struct VoiceHandle {
    int slot = -1;
    std::uint32_t serial = 0;
};

class AudioSource final : public Component {
public:
    AudioSource() = default;
    // Copies the settings; the copy plays nothing until told.
    AudioSource(const AudioSource& other);

    AudioClipRef clip;
    float volume = 1;  // 0..1
    bool loop = false;
    // Play the clip when the source is switched on (at creation, activation, enabling).
    bool playOnAwake = true;
    // Music: heard at `volume` whatever the listener volume.
    bool ignoreListenerVolume = false;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float minDistance = 1;    // world units
    float maxDistance = 500;  // world units

    // Plays `clip` as this source's own, from Time() (0 unless set), restarting it if it was
    // already playing and clearing a pause. Does nothing without a clip or while switched off.
    void Play();
    // Ends the own clip and rewinds. One-shots already started play on to their end, as the
    // sound of a hit that has happened should; StopOneShots cuts them too.
    void Stop();
    void StopOneShots();
    // Holds the own clip and the one-shots where they are; UnPause continues them. A one-shot
    // started on a paused source waits for UnPause too.
    void Pause();
    void UnPause();
    bool IsPaused() const { return paused_; }
    // True while the own clip plays (a looping clip for ever); never because of one-shots,
    // false while paused by Pause. The global pause of the AudioSystem does not change it.
    bool IsPlaying() const;

    // Plays `oneShot` once at volume * volumeScale, overlapping whatever else this source plays.
    // Dropped when the mixer has no free voice (logged) or the source is switched off.
    void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1);
    // One-shots of this source still sounding (paused ones included).
    int OneShotCount() const;

    // Position of the own clip in seconds (while it plays or is paused), else where the next
    // Play will start.
    double Time() const;
    void SetTime(double seconds);
    // The same position in frames of the clip.
    std::int64_t TimeSamples() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    AudioSystem& System() const;

    VoiceHandle own_;
    double startSeconds_ = 0;
    bool paused_ = false;
    float gain_ = 0;  // heard gain as of the system's last update
};

// The ears of the scene: sources are heard by their distance to it. One is used, the first
// switched on; without one, every source is heard as if it sat on the listener.
class AudioListener final : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
