// The real-time mixer: a fixed pool of voices summed in float, stereo out, with a soft limiter
// at the end. The game's thread sends it commands through a lock-free single-producer ring;
// the thread that renders (a device's callback, or the game's own thread for the null device)
// reads them at the start of each block. Rendering never allocates, locks or frees anything.
// Voices report back through per-voice atomics: the serial of the last play that ended and
// the play position. Sources, gains and clip lifetimes are AudioSystem's business.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class AudioClip;

struct MixCommand {
    enum class Kind : std::uint8_t {
        Play,            // voice, serial, clip, gain, position, flag = loop, paused = start paused
        Stop,            // voice, serial
        SetGain,         // voice, serial, gain (ramped over the next block)
        SetPaused,       // voice, serial, flag
        SetLoop,         // voice, serial, flag
        Seek,            // voice, serial, position
        SetOutputPaused, // flag: the global pause; silence and every voice holds its place
        SetSuspended,    // flag: the application is in the background; same effect, kept apart
    };
    Kind kind = Kind::Stop;
    bool flag = false;
    bool paused = false;
    std::uint16_t voice = 0;
    std::uint32_t serial = 0;
    const AudioClip* clip = nullptr;  // kept alive by the sender until the voice reports done
    float gain = 0;
    double position = 0;  // in frames of the clip
};

class Mixer {
public:
    static constexpr int kChannels = 2;

    // `voiceCapacity` at most 65535; `commandCapacity` is rounded up to a power of two.
    Mixer(int sampleRate, int voiceCapacity, int commandCapacity);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;
    ~Mixer();

    int SampleRate() const { return sampleRate_; }
    // Render thread only, between blocks, before another thread takes the rendering over:
    // switches the output rate; playing voices keep their place and pitch.
    void SetSampleRate(int sampleRate);
    int VoiceCapacity() const { return static_cast<int>(voices_.size()); }

    // Game thread only. False when the ring is full: the caller keeps the command for later.
    bool Push(const MixCommand& command);

    // Render thread only: takes the queued commands in without rendering.
    void ApplyCommands();
    // Render thread only: writes `frames` interleaved stereo frames to `out`.
    void Render(float* out, int frames);
    // Moves every voice on by `frames` as Render would, without making the samples: for a
    // silent device that nobody listens to.
    void Advance(int frames);

    // Any thread. A voice whose play `serial` equals DoneSerial has finished (ended, stopped).
    std::uint32_t DoneSerial(int voice) const { return status_[voice].done.load(std::memory_order_acquire); }
    // Play position of the voice in clip frames, as of the last rendered block.
    double Position(int voice) const { return status_[voice].position.load(std::memory_order_relaxed); }
    // Lets the game thread show a new position at once after a seek or a play.
    void PublishPosition(int voice, double frames) {
        status_[voice].position.store(frames, std::memory_order_relaxed);
    }

private:
    struct Voice {
        const AudioClip* clip = nullptr;
        double pos = 0;
        double step = 1;
        float gain = 0;
        float target = 0;
        std::uint32_t serial = 0;
        bool active = false;
        bool loop = false;
        bool paused = false;
    };
    struct alignas(64) Status {
        std::atomic<std::uint32_t> done{0};
        std::atomic<double> position{0};
    };

    void Drain();
    void Apply(const MixCommand& c);
    void Finish(Voice& v, int index);
    void MixVoice(Voice& v, int index, float* out, int frames);
    // The body of MixVoice for the way the clip keeps its samples: `samples[i]` is interleaved
    // sample i in -1..1.
    template <class Samples>
    void MixFrom(const Samples& samples, Voice& v, int index, float* out, int frames);
    void DropInactiveTail();

    int sampleRate_;
    std::vector<Voice> voices_;
    int voicesInUse_ = 0;  // every voice from here on is inactive: the loops stop here
    std::unique_ptr<Status[]> status_;
    std::vector<MixCommand> ring_;
    std::size_t mask_;
    alignas(64) std::atomic<std::size_t> head_{0};  // written by the game thread
    alignas(64) std::atomic<std::size_t> tail_{0};  // written by the render thread
    bool outputPaused_ = false;
    bool suspended_ = false;
};

// The limiter on the summed signal: unchanged up to kSoftClipKnee, then bent smoothly towards
// kSoftClipCeiling, so that no sum, however loud, reaches full scale.
inline constexpr float kSoftClipKnee = 0.8f;
inline constexpr float kSoftClipCeiling = 0.99f;
float SoftClip(float x);

}  // namespace engine
