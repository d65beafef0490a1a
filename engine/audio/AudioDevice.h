// The narrow interface between the mixer and a sound output. A device either pulls the mix
// from its own thread (the SDL device) or leaves the mixing to the game's frame (the null
// device: headless runs, tests, machines without sound), in which case AudioSystem mixes a
// frame's worth of samples after each Update, into a capture buffer when asked. Opening has a
// quick part on the game's thread (Prepare) and a part that may be slow and may run on a worker
// thread (Open), so that a slow driver does not hold up the first frame.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

enum class AudioDeviceStatus : std::uint8_t {
    Ok,
    NoDriver,    // the audio subsystem could not start (no driver, no sound server)
    OpenFailed,  // a driver runs but refused the output
};

// Fills `frames` interleaved stereo float frames; called on the device's thread.
using AudioRenderFn = void (*)(void* user, float* stereo, int frames);

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // The part of opening that must happen on the game's thread and is quick (e.g. starting
    // a library's subsystem). Open calls it itself when it was not called first.
    virtual AudioDeviceStatus Prepare() { return AudioDeviceStatus::Ok; }
    // Opens the output, not yet running, asking for `wantedRate` frames per second of float
    // stereo; the device may settle on another rate (SampleRate() tells). After a successful
    // Prepare this may run on another thread while the game's thread goes on with its frames;
    // it must then touch nothing the game's thread uses. Logs nothing (the caller does).
    virtual AudioDeviceStatus Open(int wantedRate, AudioRenderFn render, void* user) = 0;
    // Called on the worker thread that ran Open, as its last act: a library that keeps state
    // per thread (an error text, say) lets go of this thread's here, as the thread is not its own.
    virtual void OpenThreadEnds() {}
    // Starts calling `render` (devices with their own thread only).
    virtual void Start() = 0;
    // Stops; when this returns, `render` is not running and will not be called again.
    virtual void Close() = 0;
    virtual int SampleRate() const = 0;
    virtual bool PullsOnItsOwnThread() const = 0;
    // For the log: "null", or the driver's name.
    virtual std::string Name() const = 0;
    // Why the last Prepare or Open failed, for the log; empty when it did not.
    virtual std::string FailureReason() const { return {}; }
};

// No output: the system mixes on the game's thread, frame by frame or on demand.
class NullAudioDevice final : public AudioDevice {
public:
    explicit NullAudioDevice(int sampleRate = 48000) : rate_(sampleRate > 0 ? sampleRate : 48000) {}
    AudioDeviceStatus Open(int, AudioRenderFn, void*) override { return AudioDeviceStatus::Ok; }
    void Start() override {}
    void Close() override {}
    int SampleRate() const override { return rate_; }
    bool PullsOnItsOwnThread() const override { return false; }
    std::string Name() const override { return "null"; }

private:
    int rate_;
};

}  // namespace engine
