// The audio system of one engine: it owns the mixer and the output device, and keeps every
// voice's clip alive until the mixer says the voice is done. After each Update it brings the
// voices' gains up to date (volume, roll-off, listener volume) and, on the null device, mixes
// the frame's worth of samples measured in unscaled time: the time scale never slows or
// stops sound; only the global pause (SetPaused) and the application going to the background do.
// A real device can be opened on a worker thread: meanwhile every voice asked for is held at
// its start, and the device takes the held voices over at the first frame after it is open,
// so the first effects of a session are heard late rather than lost. An effect held for longer
// than kLatestHeldEffect is dropped instead: by then it belongs to a moment that has passed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/System.h"

namespace engine {

class Engine;

struct AudioSystemConfig {
    int sampleRate = 48000;      // asked of the device
    int voiceCapacity = 128;     // own clips and one-shots playing at once, all sources together
    int commandCapacity = 4096;  // commands in flight to the mixer; more wait on the game's side
    // Open the device (its Open) on a worker thread so that a slow driver does not hold up the
    // first frames; until it is open the voices wait, and for good if it fails, the null
    // device plays.
    bool openInBackground = false;
    // Open the device on the game's thread once the first frame is drawn (at the second frame's
    // AfterUpdate), for a device that must open there (the browser's), so that its open does
    // not hold up the first frame; the voices wait meanwhile as they do for openInBackground,
    // which is taken first when both are set.
    bool openAfterFirstFrame = false;
};

// Seconds of unscaled time an effect (a voice that does not loop) may wait for the device to
// open; a click heard later than this no longer goes with what the player did.
inline constexpr double kLatestHeldEffect = 0.5;

class AudioSystem final : public System {
public:
    // Headless: the null device, mixing on the game's thread.
    explicit AudioSystem(Engine& engine);
    // With a device (e.g. SdlAudioDevice). If it cannot open, a warning is logged and the
    // system runs on the null device instead. With `config.openInBackground` the device's
    // Prepare runs here and its Open on a worker thread; the outcome (the switch to the
    // device, or the warning) comes at the first AfterUpdate after the open has finished; with
    // `config.openAfterFirstFrame` it comes at the second AfterUpdate, which opens the device.
    AudioSystem(Engine& engine, std::unique_ptr<AudioDevice> device, AudioSystemConfig config = {});
    // Waits for an open still in progress (it cannot be called off), then closes the device.
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    void AfterUpdate() override;

    // Scales every source that does not ignore the listener volume; clamped to 0..1.
    void SetListenerVolume(float volume);
    float ListenerVolume() const { return listenerVolume_; }
    // The global pause: all output is silent and every voice holds its place, so unpausing
    // continues where it stopped. Sources keep reporting IsPlaying.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

    // Frames per second of the mix (what the device settled on). While a device opens in the
    // background this is the null device's rate; it may change when the device takes over.
    int SampleRate() const { return mixer_->SampleRate(); }
    // True while a device opens on the worker thread (the null device plays meanwhile).
    bool DeviceOpening() const { return opening_ != nullptr; }
    // True when a real device pulls the mix from its own thread; false on the null device.
    bool HasOutputDevice() const { return device_->PullsOnItsOwnThread(); }
    std::string DeviceName() const { return device_->Name(); }

    // Null device only: brings the voices up to date and mixes `frames` stereo frames now,
    // returned interleaved (L R) and appended to the capture while capturing. With a device
    // that has its own thread, or while one opens (the voices wait), it returns nothing.
    std::vector<float> MixFrames(int frames);
    // Records everything the null device mixes from now on (frame mixing and MixFrames), and
    // what a device with its own thread pulls: its thread copies each block into a ring of
    // kCaptureRingSeconds that the game's thread empties into the capture after each frame (a
    // frame later than that loses the oldest samples, counted by CaptureLost).
    void StartCapture();
    void StopCapture();
    const std::vector<float>& Capture() const { return capture_; }
    // Moves what was captured so far into `into` (replacing what it held) and starts the
    // capture afresh, so that a long one can go to a file as it grows.
    void TakeCapture(std::vector<float>& into);
    // Samples a device's thread could not put into the ring.
    std::uint64_t CaptureLost() const { return ringLost_.load(std::memory_order_relaxed); }
    static constexpr double kCaptureRingSeconds = 2;

    // The listener sources are heard by, or nullptr: the first switched on, unless
    // HearThrough chose another.
    AudioListener* ActiveListener() const { return listeners_.empty() ? nullptr : listeners_.front(); }
    // Makes a switched-on listener the one sources are heard by (while it stays on).
    void HearThrough(AudioListener& listener);
    // Voices sounding or held (own clips and one-shots), as far as the game's side knows.
    int ActiveVoiceCount() const;

    // Used by the components.
    void Add(AudioSource* source);
    void Remove(AudioSource* source);
    void Add(AudioListener* listener);
    void Remove(AudioListener* listener);
    VoiceHandle StartVoice(AudioSource& owner, const AudioClipRef& clip, float scale, bool own, double startSeconds);
    void StopVoice(VoiceHandle handle);
    // Stops the owner's one-shots, and its own clip too when `alsoOwn`.
    void StopVoicesOf(AudioSource& owner, bool alsoOwn);
    void PauseVoicesOf(AudioSource& owner, bool paused);
    void SeekVoice(VoiceHandle handle, double seconds);
    bool Sounding(VoiceHandle handle) const;
    // Position of a sounding voice in seconds of its clip.
    double VoiceSeconds(VoiceHandle handle) const;
    int OneShotCountOf(const AudioSource& owner) const;

private:
    struct Slot {
        AudioClipRef clip;               // held until the mixer reports the voice done
        AudioSource* owner = nullptr;    // null once the owner let go (stopped or switched off)
        float scale = 1;
        float sentGain = 0;
        std::uint32_t serial = 0;
        bool busy = false;
        bool own = false;
        bool sentLoop = false;
        bool held = false;      // asked for while the device opened: not heard yet
        double askedAt = 0;     // unscaled seconds when it was asked for
    };

    static void RenderThunk(void* user, float* stereo, int frames);
    void WarnOpenFailed(const AudioDevice& device, AudioDeviceStatus status) const;
    // Game thread, between frames: hands the rendering over to the device opened in the
    // background, or keeps the null device if it failed.
    void AdoptOpenedDevice();
    // Stops the held effects asked for more than kLatestHeldEffect ago, and with `release`
    // lets the rest go to whichever device plays from now on.
    void SettleHeldVoices(bool release);
    void Send(const MixCommand& command);
    void FlushPending();
    void Reap();
    // Recomputes the heard gain of every source and sends the changes to the mixer.
    void SyncVoices();
    float HeardGain(const AudioSource& source) const;
    void MixNow(int frames);
    // Device thread: copies a pulled block into the ring while capturing.
    void CopyToRing(const float* stereo, int frames);
    // Game thread: empties the ring into the capture.
    void DrainRing();

    Engine& engine_;
    AudioSystemConfig config_;
    std::unique_ptr<AudioDevice> device_;
    std::unique_ptr<AudioDevice> opening_;  // being opened by opener_, or to be opened here
    int updatesWhileOpening_ = 0;
    std::unique_ptr<AudioDevice> failed_;   // closed at the end: SDL takes its time stopping
    std::thread opener_;
    std::atomic<bool> openDone_{false};
    AudioDeviceStatus openStatus_ = AudioDeviceStatus::Ok;  // written by opener_ before openDone_
    std::unique_ptr<Mixer> mixer_;
    std::vector<Slot> slots_;
    std::size_t slotsInUse_ = 0;  // every slot from here on is free: the loops stop here
    std::vector<MixCommand> pending_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    std::vector<float> scratch_;
    std::vector<float> capture_;
    std::uint32_t nextSerial_ = 1;
    double frameDebt_ = 0;  // fraction of a frame owed to the next mix
    float listenerVolume_ = 1;
    bool paused_ = false;
    bool suspended_ = false;
    bool capturing_ = false;
    bool warnedFull_ = false;
    // The ring between a device's thread (writes at ringHead_) and the game's (reads at ringTail_).
    std::vector<float> ring_;
    std::atomic<std::size_t> ringHead_{0};
    std::atomic<std::size_t> ringTail_{0};
    std::atomic<std::uint64_t> ringLost_{0};
    std::atomic<bool> ringOn_{false};
};

}  // namespace engine
