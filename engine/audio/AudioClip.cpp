#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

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
      blockSamples_(kBlockFrames * static_cast<std::size_t>(channels)),
      is16_(true),
      channels_(channels),
      sampleRate_(sampleRate),
      frames_(static_cast<std::int64_t>(data.size()) / channels) {
    // Each block is kept once: a block equal to one kept already points there. The last block
    // may be shorter and is kept as it is.
    const std::size_t n = data.size(), count = (n + blockSamples_ - 1) / blockSamples_;
    blocks_.reserve(count);
    std::unordered_multimap<std::uint64_t, std::size_t> kept;  // a full block's hash, where it is kept
    std::vector<std::int16_t> distinct;
    distinct.reserve(n);
    for (std::size_t b = 0; b < count; ++b) {
        const std::int16_t* block = data.data() + b * blockSamples_;
        const std::size_t length = std::min(blockSamples_, n - b * blockSamples_);
        const bool full = length == blockSamples_;
        std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the samples
        if (full)
            for (std::size_t i = 0; i < length; ++i)
                hash = (hash ^ static_cast<std::uint16_t>(block[i])) * 1099511628211ull;
        std::size_t at = distinct.size();
        bool found = false;
        if (full)
            for (auto [it, end] = kept.equal_range(hash); it != end && !found; ++it)
                if (std::equal(block, block + length, distinct.data() + it->second)) {
                    at = it->second;
                    found = true;
                }
        if (!found) {
            distinct.insert(distinct.end(), block, block + length);
            if (full) kept.emplace(hash, at);
        }
        blocks_.push_back(at);
    }
    distinct.shrink_to_fit();
    int16_ = std::move(distinct);
}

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
