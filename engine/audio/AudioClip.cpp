#include "engine/audio/AudioClip.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> data, int channels, int sampleRate)
    : name_(std::move(name)),
      data_(std::move(data)),
      channels_(channels),
      sampleRate_(sampleRate),
      frames_(static_cast<std::int64_t>(data_.size()) / channels) {}

AudioClipRef AudioClip::FromFloat(std::string name, std::vector<float> interleaved, int channels, int sampleRate) {
    if ((channels != 1 && channels != 2) || sampleRate <= 0) return nullptr;
    if (interleaved.size() % static_cast<std::size_t>(channels) != 0) return nullptr;
    return std::make_shared<const AudioClip>(std::move(name), std::move(interleaved), channels, sampleRate);
}

AudioClipRef AudioClip::FromInt16(std::string name, std::span<const std::int16_t> interleaved, int channels,
                                  int sampleRate) {
    std::vector<float> data(interleaved.size());
    for (std::size_t i = 0; i < interleaved.size(); ++i) data[i] = static_cast<float>(interleaved[i]) / 32768.0f;
    return FromFloat(std::move(name), std::move(data), channels, sampleRate);
}

}  // namespace engine
