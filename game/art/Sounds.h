// The game's sound effects and music loop, synthesised in code as mono float PCM at 44.1 kHz
// and kept in clips as 16-bit samples (half the memory; the sounds have nothing below 16-bit
// noise). Deterministic: noise comes from a fixed-seed engine::Random, so every run gives the
// same samples. Effects peak at about -3 dBFS with short fades; the music loops without a seam.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace flonkit::art {

inline constexpr int kSoundRate = 44100;  // samples per second, mono
inline constexpr float kSoundPeak = 0.708f;  // -3 dBFS

// The fifteen clip names of the sound manager: "butonClick", "buy", "gameOver", "highScore",
// "gameMusic", "itemCollected", "jump", "scream", "splashWater", "wave", "teleport",
// "explosion", "hoopHit", "basket", "electroShock".
std::span<const std::string_view> SoundNames();

// The samples of a named sound (made anew on each call); empty for an unknown name.
// "gameMusic" is 16 bars at 100 bpm, 38.4 s, whose last sample leads straight into the first.
std::vector<float> SynthesizeSound(std::string_view name);
// A new 16-bit clip of the sound, its float samples rounded; nullptr for an unknown name.
engine::AudioClipRef MakeSoundClip(std::string_view name);
// A clip of the sound, made on the first request for that name and shared afterwards
// (so the music costs nothing until it is first played); nullptr for an unknown name.
engine::AudioClipRef SoundClip(std::string_view name);

// The music: bars x 4 beats at `bpm`, looping seamlessly.
std::vector<float> GameMusic(int bars = 16, int bpm = 100);

}  // namespace flonkit::art
