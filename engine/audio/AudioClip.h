// Audio clips: decoded PCM held in memory as interleaved frames, mono or stereo, at the rate
// the sound was made at. Samples are kept either as float or as 16-bit integers (half the
// memory, for sounds that 16 bits already carry in full). 16-bit samples are kept in blocks of
// kBlockFrames frames, each distinct block once: a music loop whose bars repeat sample for
// sample keeps them once, and plays exactly as if it kept them all. The mixer resamples while it plays,
// so any rate works on any device. Clips are shared and immutable once made; sources and
// playing voices keep them alive.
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
    // the result is nullptr. FromFloat keeps the samples as they are.
    static AudioClipRef FromFloat(std::string name, std::vector<float> interleaved, int channels, int sampleRate);
    // Keeps the 16-bit samples; each reads as value / 32768.
    static AudioClipRef FromInt16(std::string name, std::vector<std::int16_t> interleaved, int channels,
                                  int sampleRate);
    // Rounds float samples to 16 bits (clamped to -1..1) and keeps those: for sounds whose
    // detail lies far above 16-bit noise, at half the memory of FromFloat.
    static AudioClipRef FromFloatAsInt16(std::string name, std::span<const float> interleaved, int channels,
                                         int sampleRate);

    const std::string& Name() const { return name_; }
    int Channels() const { return channels_; }
    // Frames per second of the stored data.
    int Frequency() const { return sampleRate_; }
    // Frames (one sample per channel each).
    std::int64_t Samples() const { return frames_; }
    // Length in seconds.
    double Length() const { return static_cast<double>(frames_) / sampleRate_; }
    // Interleaved sample `index` (below Samples() * Channels()) in -1..1, whichever way it is kept.
    float Sample(std::size_t index) const {
        return is16_ ? static_cast<float>(Int16At(index)) * kInt16Scale : float_[index];
    }
    // Interleaved 16-bit sample `index` of a 16-bit clip.
    std::int16_t Int16At(std::size_t index) const {
        return int16_[blocks_[index / blockSamples_] + index % blockSamples_];
    }
    // The float samples as kept: empty for a 16-bit clip.
    std::span<const float> FloatSamples() const { return float_; }
    bool IsInt16() const { return is16_; }
    // 16-bit samples kept: fewer than Samples() * Channels() when some blocks repeat.
    std::size_t Int16SamplesKept() const { return int16_.size(); }

    static constexpr float kInt16Scale = 1.0f / 32768.0f;
    // 50 ms at 44.1 kHz, and a whole number of blocks in a bar of 2.4 s.
    static constexpr std::size_t kBlockFrames = 2205;

    // Use the factories; public only so make_shared can reach them.
    AudioClip(std::string name, std::vector<float> data, int channels, int sampleRate);
    AudioClip(std::string name, std::vector<std::int16_t> data, int channels, int sampleRate);

private:
    std::string name_;
    std::vector<float> float_;
    std::vector<std::int16_t> int16_;  // the distinct blocks, one after another
    std::vector<std::size_t> blocks_;  // where block b of the clip starts in int16_
    std::size_t blockSamples_ = 1;     // kBlockFrames * channels
    bool is16_;
    int channels_;
    int sampleRate_;
    std::int64_t frames_;
};

}  // namespace engine
