#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace engine {

float RolloffGain(AudioRolloffMode mode, float minDistance, float maxDistance, float distance) {
    minDistance = std::max(minDistance, 0.0f);
    maxDistance = std::max(maxDistance, minDistance);
    if (distance <= minDistance) return 1;
    if (mode == AudioRolloffMode::Linear) {
        if (distance >= maxDistance) return 0;
        return (maxDistance - distance) / (maxDistance - minDistance);
    }
    // Logarithmic: the inverse-distance law, stopping to fall at maxDistance.
    return minDistance / std::min(distance, maxDistance);
}

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      ignoreListenerVolume(other.ignoreListenerVolume),
      rolloffMode(other.rolloffMode),
      minDistance(other.minDistance),
      maxDistance(other.maxDistance) {}

AudioSystem& AudioSource::System() const { return GetEngine().SystemOf<AudioSystem>(); }

void AudioSource::OnEnable() {
    System().Add(this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    AudioSystem& audio = System();
    audio.StopVoicesOf(*this, true);
    audio.Remove(this);
    own_ = {};
    paused_ = false;
    startSeconds_ = 0;
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled() || !clip) return;
    AudioSystem& audio = System();
    audio.StopVoice(own_);
    if (paused_) {
        paused_ = false;
        audio.PauseVoicesOf(*this, false);
    }
    own_ = audio.StartVoice(*this, clip, 1, true, startSeconds_);
    startSeconds_ = 0;
}

void AudioSource::Stop() {
    if (!IsActiveAndEnabled()) return;
    System().StopVoice(own_);
    own_ = {};
    startSeconds_ = 0;
}

void AudioSource::StopOneShots() {
    if (IsActiveAndEnabled()) System().StopVoicesOf(*this, false);
}

void AudioSource::Pause() {
    if (!IsActiveAndEnabled() || paused_) return;
    paused_ = true;
    System().PauseVoicesOf(*this, true);
}

void AudioSource::UnPause() {
    if (!IsActiveAndEnabled() || !paused_) return;
    paused_ = false;
    System().PauseVoicesOf(*this, false);
}

bool AudioSource::IsPlaying() const { return !paused_ && IsActiveAndEnabled() && System().Sounding(own_); }

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (!IsActiveAndEnabled() || !oneShot) return;
    System().StartVoice(*this, oneShot, std::max(volumeScale, 0.0f), false, 0);
}

int AudioSource::OneShotCount() const { return IsActiveAndEnabled() ? System().OneShotCountOf(*this) : 0; }

double AudioSource::Time() const {
    if (IsActiveAndEnabled() && System().Sounding(own_)) return System().VoiceSeconds(own_);
    return startSeconds_;
}

void AudioSource::SetTime(double seconds) {
    seconds = std::max(0.0, seconds);
    if (IsActiveAndEnabled() && System().Sounding(own_))
        System().SeekVoice(own_, seconds);
    else
        startSeconds_ = seconds;
}

std::int64_t AudioSource::TimeSamples() const {
    if (!clip) return 0;
    return static_cast<std::int64_t>(std::floor(Time() * clip->Frequency()));
}

void AudioListener::OnEnable() { GetEngine().SystemOf<AudioSystem>().Add(this); }
void AudioListener::OnDisable() { GetEngine().SystemOf<AudioSystem>().Remove(this); }

}  // namespace engine
