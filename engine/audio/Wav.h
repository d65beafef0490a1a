// WAV files for captures: writing the mixer's output to listen to or measure it, and reading
// such files (16-bit PCM or 32-bit float) back into samples or a clip.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class WavStatus : std::uint8_t {
    Ok,
    BadArguments,  // channels outside 1..8, rate not positive, or samples not whole frames
    CannotOpen,
    WriteFailed,
    NotWav,       // not a RIFF/WAVE file, or its chunks are cut short
    Unsupported,  // a sample format other than 16-bit PCM or 32-bit float
};

// Writes interleaved float samples as a 32-bit float WAV file (lossless for captures).
WavStatus WriteWav(const std::vector<float>& interleaved, int channels, int sampleRate,
                   const std::filesystem::path& path);

struct WavData {
    WavStatus status = WavStatus::NotWav;
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples;  // interleaved, in -1..1
};
WavData ReadWav(const std::filesystem::path& path);

// A clip from a mono or stereo WAV file, named `name`; nullptr when it cannot be read.
AudioClipRef LoadWavClip(const std::filesystem::path& path, std::string name);

}  // namespace engine
