#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
constexpr float kGainEpsilon = 1e-5f;

void Erase(auto& list, auto* item) { list.erase(std::remove(list.begin(), list.end(), item), list.end()); }
}  // namespace

AudioSystem::AudioSystem(Engine& engine) : AudioSystem(engine, std::make_unique<NullAudioDevice>()) {}

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioDevice> device, AudioSystemConfig config)
    : engine_(engine), config_(config), device_(std::move(device)) {
    if (!device_) device_ = std::make_unique<NullAudioDevice>(config_.sampleRate);
    if ((config_.openInBackground || config_.openAfterFirstFrame) && device_->PullsOnItsOwnThread()) {
        AudioDeviceStatus prepared = device_->Prepare();
        if (prepared == AudioDeviceStatus::Ok) {
            opening_ = std::move(device_);
        } else {
            WarnOpenFailed(*device_, prepared);
        }
        device_ = std::make_unique<NullAudioDevice>(config_.sampleRate);
    } else if (AudioDeviceStatus status = device_->Open(config_.sampleRate, &AudioSystem::RenderThunk, this);
               status != AudioDeviceStatus::Ok) {
        WarnOpenFailed(*device_, status);
        device_ = std::make_unique<NullAudioDevice>(config_.sampleRate);
    }
    mixer_ = std::make_unique<Mixer>(device_->SampleRate(), config_.voiceCapacity, config_.commandCapacity);
    slots_.resize(static_cast<std::size_t>(mixer_->VoiceCapacity()));
    device_->Start();
    if (device_->PullsOnItsOwnThread())
        Log().info("audio: {} output at {} Hz", device_->Name(), mixer_->SampleRate());
    if (opening_ && config_.openInBackground) {
        // The worker touches only the device; the device calls RenderThunk only after Start,
        // which AdoptOpenedDevice calls on this thread.
        opener_ = std::thread([this] {
            openStatus_ = opening_->Open(config_.sampleRate, &AudioSystem::RenderThunk, this);
            opening_->OpenThreadEnds();
            openDone_.store(true, std::memory_order_release);
        });
    }
}

AudioSystem::~AudioSystem() {
    if (opener_.joinable()) opener_.join();
    if (opening_) opening_->Close();
    // The device thread must be gone before the mixer and the clips it reads.
    device_->Close();
}

void AudioSystem::WarnOpenFailed(const AudioDevice& device, AudioDeviceStatus status) const {
    std::string reason = device.FailureReason();
    Log().warn("audio: the {} output could not open ({}{}{}); running without sound output", device.Name(),
               status == AudioDeviceStatus::NoDriver ? "no driver" : "open failed", reason.empty() ? "" : ": ",
               reason);
}

void AudioSystem::AdoptOpenedDevice() {
    if (opener_.joinable()) opener_.join();
    SettleHeldVoices(true);
    if (openStatus_ != AudioDeviceStatus::Ok) {
        WarnOpenFailed(*opening_, openStatus_);
        failed_ = std::move(opening_);
        return;
    }
    // Until now this thread rendered; nothing else touches the mixer, so its rate can change
    // under the playing voices. From Start on, the device's thread pulls the mix.
    mixer_->SetSampleRate(opening_->SampleRate());
    frameDebt_ = 0;
    device_->Close();
    device_ = std::move(opening_);
    device_->Start();
    Log().info("audio: {} output at {} Hz", device_->Name(), mixer_->SampleRate());
}

void AudioSystem::SettleHeldVoices(bool release) {
    const double now = engine_.GetTime().UnscaledTime();
    for (std::size_t i = 0; i < slotsInUse_; ++i) {
        Slot& s = slots_[i];
        if (!s.held) continue;
        const bool looping = s.own && s.sentLoop;
        if (!looping && now - s.askedAt > kLatestHeldEffect && Sounding({static_cast<int>(i), s.serial})) {
            Log().debug("audio: '{}' waited {:.2f} s for the output to open; dropped", s.clip->Name(),
                        now - s.askedAt);
            StopVoice({static_cast<int>(i), s.serial});
        }
        if (release || !s.owner) s.held = false;
    }
}

void AudioSystem::RenderThunk(void* user, float* stereo, int frames) {
    auto* self = static_cast<AudioSystem*>(user);
    self->mixer_->Render(stereo, frames);
    if (self->ringOn_.load(std::memory_order_acquire)) self->CopyToRing(stereo, frames);
}

void AudioSystem::CopyToRing(const float* stereo, int frames) {
    const std::size_t size = ring_.size();
    const std::size_t head = ringHead_.load(std::memory_order_relaxed);
    const std::size_t tail = ringTail_.load(std::memory_order_acquire);
    const std::size_t wanted = static_cast<std::size_t>(frames) * Mixer::kChannels;
    // Whole frames only, so left and right never swap after a loss.
    std::size_t room = (size - (head - tail)) / Mixer::kChannels * Mixer::kChannels;
    std::size_t n = std::min(wanted, room);
    for (std::size_t i = 0; i < n; ++i) ring_[(head + i) & (size - 1)] = stereo[i];
    ringHead_.store(head + n, std::memory_order_release);
    if (n < wanted) ringLost_.fetch_add(wanted - n, std::memory_order_relaxed);
}

void AudioSystem::DrainRing() {
    if (ring_.empty()) return;
    const std::size_t size = ring_.size();
    const std::size_t tail = ringTail_.load(std::memory_order_relaxed);
    const std::size_t head = ringHead_.load(std::memory_order_acquire);
    for (std::size_t i = tail; i != head; ++i) capture_.push_back(ring_[i & (size - 1)]);
    ringTail_.store(head, std::memory_order_release);
}

void AudioSystem::Send(const MixCommand& command) {
    if (pending_.empty() && mixer_->Push(command)) return;
    pending_.push_back(command);  // order matters per voice: later commands queue behind
}

void AudioSystem::FlushPending() {
    std::size_t sent = 0;
    while (sent < pending_.size() && mixer_->Push(pending_[sent])) ++sent;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(sent));
}

void AudioSystem::Reap() {
    for (std::size_t i = 0; i < slotsInUse_; ++i) {
        Slot& s = slots_[i];
        if (s.busy && mixer_->DoneSerial(static_cast<int>(i)) == s.serial) {
            s.clip.reset();
            s.owner = nullptr;
            s.busy = false;
            s.held = false;
        }
    }
    while (slotsInUse_ > 0 && !slots_[slotsInUse_ - 1].busy) --slotsInUse_;
}

float AudioSystem::HeardGain(const AudioSource& source) const {
    float gain = std::clamp(source.volume, 0.0f, 1.0f);
    if (!source.ignoreListenerVolume) gain *= listenerVolume_;
    if (AudioListener* listener = ActiveListener()) {
        Vector3 here = source.GetTransform().Position();
        Vector3 ears = listener->GetTransform().Position();
        gain *= RolloffGain(source.rolloffMode, source.minDistance, source.maxDistance, (here - ears).Length());
    }
    return gain;
}

void AudioSystem::SyncVoices() {
    Reap();
    // Only sources with a voice need their heard gain now; a new voice works out its own.
    for (std::size_t i = 0; i < slotsInUse_; ++i) {
        Slot& s = slots_[i];
        if (!s.busy || !s.owner) continue;
        const auto voice = static_cast<std::uint16_t>(i);
        s.owner->gain_ = HeardGain(*s.owner);
        float gain = s.owner->gain_ * s.scale;
        if (std::fabs(gain - s.sentGain) > kGainEpsilon) {
            s.sentGain = gain;
            Send({.kind = MixCommand::Kind::SetGain, .voice = voice, .serial = s.serial, .gain = gain});
        }
        if (s.own && s.owner->loop != s.sentLoop) {
            s.sentLoop = s.owner->loop;
            Send({.kind = MixCommand::Kind::SetLoop, .flag = s.sentLoop, .voice = voice, .serial = s.serial});
        }
    }
    FlushPending();
}

void AudioSystem::MixNow(int frames) {
    // Same thread as the mixer here, so commands beyond the ring's room can go in now.
    while (!pending_.empty()) {
        mixer_->ApplyCommands();
        FlushPending();
    }
    if (frames <= 0) {
        scratch_.clear();
        return;
    }
    scratch_.resize(static_cast<std::size_t>(frames) * Mixer::kChannels);
    mixer_->Render(scratch_.data(), frames);
    if (capturing_) capture_.insert(capture_.end(), scratch_.begin(), scratch_.end());
}

void AudioSystem::AfterUpdate() {
    // (the first frame's AfterUpdate comes before that frame is shown)
    if (opening_ && !config_.openInBackground && ++updatesWhileOpening_ >= 2) {
        openStatus_ = opening_->Open(config_.sampleRate, &AudioSystem::RenderThunk, this);
        openDone_.store(true, std::memory_order_release);
    }
    if (opening_ && openDone_.load(std::memory_order_acquire)) AdoptOpenedDevice();
    bool background = engine_.ApplicationPaused();
    if (background != suspended_) {
        suspended_ = background;
        Send({.kind = MixCommand::Kind::SetSuspended, .flag = background});
    }
    SyncVoices();
    if (device_->PullsOnItsOwnThread()) {
        if (capturing_) DrainRing();
        return;
    }
    if (opening_) {
        // Nothing is heard until the device is open: the voices keep their start.
        SettleHeldVoices(false);
        while (!pending_.empty()) {
            mixer_->ApplyCommands();
            FlushPending();
        }
        frameDebt_ = 0;
        return;
    }
    // Unscaled time: sound runs on while the game is slowed or stopped.
    frameDebt_ += static_cast<double>(engine_.GetTime().UnscaledDeltaTime()) * mixer_->SampleRate();
    // A hair of tolerance: 0.01f s is 479.99998 frames at 48 kHz, and is meant as 480.
    int frames = static_cast<int>(std::floor(frameDebt_ + 1e-3));
    frameDebt_ -= frames;
    if (capturing_) {
        MixNow(frames);
    } else {
        // Nobody hears the silent device: keep the voices' time without making samples.
        while (!pending_.empty()) {
            mixer_->ApplyCommands();
            FlushPending();
        }
        mixer_->Advance(frames);
    }
}

std::vector<float> AudioSystem::MixFrames(int frames) {
    if (device_->PullsOnItsOwnThread() || opening_) return {};
    SyncVoices();
    MixNow(frames);
    return scratch_;
}

void AudioSystem::StartCapture() {
    capture_.clear();
    capturing_ = true;
    if (ring_.empty()) {
        // Sized once for the fastest rate a device is likely to settle on; never freed while a
        // device thread may write to it.
        auto wanted = static_cast<std::size_t>(kCaptureRingSeconds * std::max(mixer_->SampleRate(), 96000)) *
                      Mixer::kChannels;
        ring_.resize(std::bit_ceil(wanted));
    }
    ringTail_.store(ringHead_.load(std::memory_order_acquire), std::memory_order_release);
    ringOn_.store(true, std::memory_order_release);
}

void AudioSystem::StopCapture() {
    ringOn_.store(false, std::memory_order_release);
    capturing_ = false;
}

void AudioSystem::TakeCapture(std::vector<float>& into) {
    if (device_->PullsOnItsOwnThread() && capturing_) DrainRing();
    into.swap(capture_);
    capture_.clear();
}

void AudioSystem::SetListenerVolume(float volume) { listenerVolume_ = std::clamp(volume, 0.0f, 1.0f); }

void AudioSystem::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    Send({.kind = MixCommand::Kind::SetOutputPaused, .flag = paused});
}

int AudioSystem::ActiveVoiceCount() const {
    int n = 0;
    for (std::size_t i = 0; i < slotsInUse_; ++i)
        if (Sounding({static_cast<int>(i), slots_[i].serial})) ++n;
    return n;
}

void AudioSystem::Add(AudioSource* source) { sources_.push_back(source); }
void AudioSystem::Remove(AudioSource* source) { Erase(sources_, source); }

void AudioSystem::Add(AudioListener* listener) {
    listeners_.push_back(listener);
    if (listeners_.size() == 2)
        Log().debug("audio: more than one audio listener; sources are heard by the one on '{}'",
                   listeners_.front()->Object().Name());
}
void AudioSystem::Remove(AudioListener* listener) { Erase(listeners_, listener); }

void AudioSystem::HearThrough(AudioListener& listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), &listener);
    if (it != listeners_.end()) std::rotate(listeners_.begin(), it, it + 1);
}

VoiceHandle AudioSystem::StartVoice(AudioSource& owner, const AudioClipRef& clip, float scale, bool own,
                                    double startSeconds) {
    if (!clip) return {};
    auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.busy; });
    if (free == slots_.end()) {
        Reap();
        free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.busy; });
    }
    if (free == slots_.end()) {
        if (!warnedFull_) Log().warn("audio: all {} voices busy; '{}' dropped", slots_.size(), clip->Name());
        warnedFull_ = true;
        return {};
    }
    const int index = static_cast<int>(free - slots_.begin());
    slotsInUse_ = std::max(slotsInUse_, static_cast<std::size_t>(index) + 1);
    Slot& s = *free;
    s.clip = clip;
    s.owner = &owner;
    s.scale = scale;
    s.own = own;
    s.busy = true;
    s.serial = nextSerial_++;
    if (nextSerial_ == 0) nextSerial_ = 1;  // 0 means "never played"
    s.sentLoop = own && owner.loop;
    s.held = opening_ != nullptr;
    s.askedAt = engine_.GetTime().UnscaledTime();
    owner.gain_ = HeardGain(owner);
    s.sentGain = owner.gain_ * scale;
    double position = std::max(0.0, startSeconds) * clip->Frequency();
    mixer_->PublishPosition(index, position);
    Send({.kind = MixCommand::Kind::Play,
          .flag = s.sentLoop,
          .paused = owner.paused_,
          .voice = static_cast<std::uint16_t>(index),
          .serial = s.serial,
          .clip = clip.get(),
          .gain = s.sentGain,
          .position = position});
    return {index, s.serial};
}

bool AudioSystem::Sounding(VoiceHandle h) const {
    if (h.slot < 0 || h.slot >= static_cast<int>(slots_.size())) return false;
    const Slot& s = slots_[h.slot];
    return s.busy && s.owner && s.serial == h.serial && mixer_->DoneSerial(h.slot) != h.serial;
}

void AudioSystem::StopVoice(VoiceHandle h) {
    if (!Sounding(h)) return;
    slots_[h.slot].owner = nullptr;
    Send({.kind = MixCommand::Kind::Stop, .voice = static_cast<std::uint16_t>(h.slot), .serial = h.serial});
}

void AudioSystem::StopVoicesOf(AudioSource& owner, bool alsoOwn) {
    for (std::size_t i = 0; i < slotsInUse_; ++i) {
        Slot& s = slots_[i];
        if (s.busy && s.owner == &owner && (alsoOwn || !s.own)) StopVoice({static_cast<int>(i), s.serial});
    }
}

void AudioSystem::PauseVoicesOf(AudioSource& owner, bool paused) {
    for (std::size_t i = 0; i < slotsInUse_; ++i) {
        Slot& s = slots_[i];
        if (s.busy && s.owner == &owner)
            Send({.kind = MixCommand::Kind::SetPaused,
                  .flag = paused,
                  .voice = static_cast<std::uint16_t>(i),
                  .serial = s.serial});
    }
}

void AudioSystem::SeekVoice(VoiceHandle h, double seconds) {
    if (!Sounding(h)) return;
    double position = std::max(0.0, seconds) * slots_[h.slot].clip->Frequency();
    mixer_->PublishPosition(h.slot, position);
    Send({.kind = MixCommand::Kind::Seek,
          .voice = static_cast<std::uint16_t>(h.slot),
          .serial = h.serial,
          .position = position});
}

double AudioSystem::VoiceSeconds(VoiceHandle h) const {
    if (!Sounding(h)) return 0;
    return mixer_->Position(h.slot) / slots_[h.slot].clip->Frequency();
}

int AudioSystem::OneShotCountOf(const AudioSource& owner) const {
    int n = 0;
    for (std::size_t i = 0; i < slotsInUse_; ++i) {
        const Slot& s = slots_[i];
        if (s.owner == &owner && !s.own && Sounding({static_cast<int>(i), s.serial})) ++n;
    }
    return n;
}

}  // namespace engine
