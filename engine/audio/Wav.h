// WAV files for captures: writing the mixer's output to listen to or measure it, and reading
// such files (16-bit PCM or 32-bit float) back into samples or a clip.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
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

// The same file written as it goes, for a capture too long to hold: Open writes a header for
// no samples, Append adds interleaved frames, Finish puts the real length in the header and
// closes. A file stops growing (Full) at the format's 4 GiB, over three hours of stereo at 48 kHz.
class WavFileWriter {
public:
    WavFileWriter() = default;
    ~WavFileWriter();  // without Finish: the header holds the length of the last Flush
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    WavStatus Open(const std::filesystem::path& path, int channels, int sampleRate);
    // `count` samples (whole frames), interleaved.
    WavStatus Append(const float* interleaved, std::size_t count);
    // Puts the length so far in the header and hands the file to the system, so that a file
    // left by a killed program reads as far as it was flushed.
    WavStatus Flush();
    WavStatus Finish();
    // The rate the header names at Finish, for a capture whose rate was settled after Open.
    void SetSampleRate(int sampleRate) { sampleRate_ = sampleRate > 0 ? sampleRate : sampleRate_; }
    std::uint64_t Frames() const { return frames_; }
    bool Full() const { return full_; }

private:
    static constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 64;
    std::unique_ptr<std::ofstream> out_;
    int channels_ = 2;
    int sampleRate_ = 48000;
    std::uint64_t frames_ = 0;
    bool full_ = false;
};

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
