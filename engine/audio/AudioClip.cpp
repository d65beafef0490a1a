#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
bool Valid(std::size_t samples, int channels, int sampleRate) {
    return (channels == 1 || channels == 2) && sampleRate > 0 && samples % static_cast<std::size_t>(channels) == 0;
}
}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> data, int channels, int sampleRate)
    : name_(std::move(name)),
      float_(std::move(data)),
      is16_(false),
      channels_(channels),
      sampleRate_(sampleRate),
      frames_(static_cast<std::int64_t>(float_.size()) / channels) {}

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> data, int channels, int sampleRate)
    : name_(std::move(name)),
      int16_(std::move(data)),
      is16_(true),
      channels_(channels),
      sampleRate_(sampleRate),
      frames_(static_cast<std::int64_t>(int16_.size()) / channels) {}

AudioClipRef AudioClip::FromFloat(std::string name, std::vector<float> interleaved, int channels, int sampleRate) {
    if (!Valid(interleaved.size(), channels, sampleRate)) return nullptr;
    return std::make_shared<const AudioClip>(std::move(name), std::move(interleaved), channels, sampleRate);
}

AudioClipRef AudioClip::FromInt16(std::string name, std::vector<std::int16_t> interleaved, int channels,
                                  int sampleRate) {
    if (!Valid(interleaved.size(), channels, sampleRate)) return nullptr;
    return std::make_shared<const AudioClip>(std::move(name), std::move(interleaved), channels, sampleRate);
}

AudioClipRef AudioClip::FromFloatAsInt16(std::string name, std::span<const float> interleaved, int channels,
                                         int sampleRate) {
    if (!Valid(interleaved.size(), channels, sampleRate)) return nullptr;
    std::vector<std::int16_t> data(interleaved.size());
    for (std::size_t i = 0; i < interleaved.size(); ++i)
        data[i] = static_cast<std::int16_t>(std::clamp(std::lround(interleaved[i] * 32768.0f), -32768L, 32767L));
    return std::make_shared<const AudioClip>(std::move(name), std::move(data), channels, sampleRate);
}

}  // namespace engine
