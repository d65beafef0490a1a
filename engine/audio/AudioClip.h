// Audio clips: decoded PCM held in memory as interleaved float frames, mono or stereo, at the
// rate the sound was made at. The mixer resamples while it plays, so any rate works on any
// device. Clips are shared and immutable once made; sources and playing voices keep them alive.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    // `interleaved` holds frames * channels samples in -1..1. Channels must be 1 or 2 and the
    // rate positive; otherwise (or when a sample count is not a whole number of frames)
    // the result is nullptr.
    static AudioClipRef FromFloat(std::string name, std::vector<float> interleaved, int channels, int sampleRate);
    static AudioClipRef FromInt16(std::string name, std::span<const std::int16_t> interleaved, int channels,
                                  int sampleRate);

    const std::string& Name() const { return name_; }
    int Channels() const { return channels_; }
    // Frames per second of the stored data.
    int Frequency() const { return sampleRate_; }
    // Frames (one sample per channel each).
    std::int64_t Samples() const { return frames_; }
    // Length in seconds.
    double Length() const { return static_cast<double>(frames_) / sampleRate_; }
    // Interleaved samples, Samples() * Channels() of them.
    const std::vector<float>& Data() const { return data_; }

    // Use the factories; public only so make_shared can reach it.
    AudioClip(std::string name, std::vector<float> data, int channels, int sampleRate);

private:
    std::string name_;
    std::vector<float> data_;
    int channels_;
    int sampleRate_;
    std::int64_t frames_;
};

}  // namespace engine
