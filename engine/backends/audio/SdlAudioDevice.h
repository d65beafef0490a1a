// The SDL2 sound output: float stereo at the rate asked for (or the one the driver gives),
// with SDL's callback thread pulling the mix. Works on SDL's "dummy" and "disk" drivers
// (SDL_AUDIODRIVER=dummy) for machines without a sound card. SDL itself stays inside the .cpp.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace engine {

class SdlAudioDevice final : public AudioDevice {
public:
    // `bufferFrames`: frames per callback (latency against safety), a power of two.
    explicit SdlAudioDevice(int bufferFrames = 1024);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Starts SDL's audio subsystem (main thread; a few milliseconds). NoDriver when it cannot.
    AudioDeviceStatus Prepare() override;
    // Opens SDL's default output; after Prepare, safe on another thread. NoDriver when SDL's
    // audio cannot start; OpenFailed when the device refuses.
    AudioDeviceStatus Open(int wantedRate, AudioRenderFn render, void* user) override;
    // SDL frees the per-thread state of its own threads only; a failed open left an error text
    // in this one's.
    void OpenThreadEnds() override;
    void Start() override;
    // Closes the output and stops SDL's audio subsystem (main thread; with ALSA this waits up to
    // a tenth of a second for its hot-plug thread).
    void Close() override;
    int SampleRate() const override { return rate_; }
    bool PullsOnItsOwnThread() const override { return true; }
    std::string Name() const override { return driver_.empty() ? "sdl" : "sdl/" + driver_; }
    std::string FailureReason() const override { return failure_; }

    // Frames per callback the driver settled on.
    int BufferFrames() const { return bufferFrames_; }

    // Used by the SDL callback.
    void Pull(std::uint8_t* stream, int bytes);

private:
    void CloseOutput();

    std::uint32_t device_ = 0;
    bool subsystemUp_ = false;
    int bufferFrames_;
    int rate_ = 0;
    std::string driver_;
    std::string failure_;
    AudioRenderFn render_ = nullptr;
    void* user_ = nullptr;
};

}  // namespace engine
