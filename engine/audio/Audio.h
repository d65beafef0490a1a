// Sound: what the audio module offers. Clips hold PCM in memory; sources on scene objects
// play them (an own clip, plus overlapping one-shots) and the listener hears them; the
// AudioSystem mixes on a real device or headless into a capture. No SDL here: the SDL output
// lives in engine/backends/audio/SdlAudioDevice.h and is installed by the application.
#pragma once

#include "engine/audio/AudioClip.h"    // AudioClip, AudioClipRef: PCM, name, length, resampled when played
#include "engine/audio/AudioDevice.h"  // AudioDevice interface, NullAudioDevice, AudioDeviceStatus
#include "engine/audio/AudioSource.h"  // AudioSource, AudioListener, AudioRolloffMode, RolloffGain
#include "engine/audio/AudioSystem.h"  // AudioSystem: listener volume, global pause, MixFrames, capture
#include "engine/audio/Mixer.h"        // Mixer: the real-time voice mixer and its command ring, SoftClip
#include "engine/audio/Wav.h"          // WriteWav, ReadWav, LoadWavClip
