#include "engine/audio/Mixer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"

namespace engine {

float SoftClip(float x) {
    float a = std::fabs(x);
    if (a <= kSoftClipKnee) return x;
    // A rational curve: slope 1 at the knee (no kink), approaching the ceiling but never
    // reaching it, and cheaper than tanh.
    constexpr float room = kSoftClipCeiling - kSoftClipKnee;
    float y = (a - kSoftClipKnee) / room;
    float bent = kSoftClipKnee + room * y / (1.0f + y);
    return x < 0 ? -bent : bent;
}

Mixer::Mixer(int sampleRate, int voiceCapacity, int commandCapacity)
    : sampleRate_(sampleRate > 0 ? sampleRate : 48000),
      voices_(static_cast<std::size_t>(std::clamp(voiceCapacity, 1, 65535))),
      status_(std::make_unique<Status[]>(voices_.size())),
      ring_(std::bit_ceil(static_cast<std::size_t>(std::max(commandCapacity, 16)))),
      mask_(ring_.size() - 1) {}

Mixer::~Mixer() = default;

void Mixer::SetSampleRate(int sampleRate) {
    if (sampleRate <= 0 || sampleRate == sampleRate_) return;
    sampleRate_ = sampleRate;
    for (Voice& v : voices_)
        if (v.clip) v.step = static_cast<double>(v.clip->Frequency()) / sampleRate_;
}

bool Mixer::Push(const MixCommand& command) {
    std::size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) >= ring_.size()) return false;
    ring_[head & mask_] = command;
    head_.store(head + 1, std::memory_order_release);
    return true;
}

void Mixer::Drain() {
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    std::size_t head = head_.load(std::memory_order_acquire);
    for (; tail != head; ++tail) Apply(ring_[tail & mask_]);
    tail_.store(tail, std::memory_order_release);
}

void Mixer::Apply(const MixCommand& c) {
    switch (c.kind) {
        case MixCommand::Kind::SetOutputPaused: outputPaused_ = c.flag; return;
        case MixCommand::Kind::SetSuspended: suspended_ = c.flag; return;
        default: break;
    }
    if (c.voice >= voices_.size()) return;
    Voice& v = voices_[c.voice];
    if (c.kind == MixCommand::Kind::Play) {
        v.clip = c.clip;
        v.serial = c.serial;
        v.active = c.clip != nullptr;
        v.loop = c.flag;
        v.paused = c.paused;
        v.gain = v.target = c.gain;
        v.step = c.clip ? static_cast<double>(c.clip->Frequency()) / sampleRate_ : 1.0;
        v.pos = c.clip ? std::clamp(c.position, 0.0, static_cast<double>(c.clip->Samples())) : 0.0;
        if (!v.active) status_[c.voice].done.store(c.serial, std::memory_order_release);
        if (v.active) voicesInUse_ = std::max(voicesInUse_, c.voice + 1);
        return;
    }
    if (!v.active || v.serial != c.serial) return;  // already over: nothing to change
    switch (c.kind) {
        case MixCommand::Kind::Stop: Finish(v, c.voice); break;
        case MixCommand::Kind::SetGain: v.target = c.gain; break;
        case MixCommand::Kind::SetPaused: v.paused = c.flag; break;
        case MixCommand::Kind::SetLoop: v.loop = c.flag; break;
        case MixCommand::Kind::Seek:
            v.pos = std::clamp(c.position, 0.0, static_cast<double>(v.clip->Samples()));
            break;
        default: break;
    }
}

void Mixer::Finish(Voice& v, int index) {
    v.active = false;
    v.clip = nullptr;
    // After this store the game thread may release the clip: the voice must not touch it again.
    status_[index].done.store(v.serial, std::memory_order_release);
}

namespace {
struct FloatSamples {
    const float* data;
    float operator[](std::int64_t i) const { return data[i]; }
};
struct Int16Samples {
    const AudioClip* clip;
    float operator[](std::int64_t i) const {
        return static_cast<float>(clip->Int16At(static_cast<std::size_t>(i))) * AudioClip::kInt16Scale;
    }
};
}  // namespace

void Mixer::MixVoice(Voice& v, int index, float* out, int frames) {
    const AudioClip& clip = *v.clip;
    if (clip.IsInt16()) {
        MixFrom(Int16Samples{&clip}, v, index, out, frames);
    } else {
        MixFrom(FloatSamples{clip.FloatSamples().data()}, v, index, out, frames);
    }
}

template <class Samples>
void Mixer::MixFrom(const Samples& d, Voice& v, int index, float* out, int frames) {
    const AudioClip& clip = *v.clip;
    const std::int64_t n = clip.Samples();
    if (n == 0) {
        Finish(v, index);
        return;
    }
    const bool stereo = clip.Channels() == 2;
    const double end = static_cast<double>(n);
    float g = v.gain;
    const float dg = (v.target - v.gain) / static_cast<float>(frames);
    double pos = v.pos;
    const double step = v.step;
    int i = 0;
    while (i < frames) {
        // Fast stretch: frames whose both interpolation points lie inside the clip.
        if (pos < end - 1) {
            int run = frames - i;
            const double room = (end - 1 - pos) / step;
            // Frame k of the stretch sits at pos + k * step, which must stay below end - 1.
            if (room < run) run = static_cast<int>(std::ceil(room));
            float* o = out + 2 * i;
            // 32.32 fixed point inside the stretch: an integer add per frame instead of
            // double arithmetic and conversions.
            const auto whole = static_cast<std::int64_t>(pos);
            std::uint64_t f = static_cast<std::uint64_t>((pos - static_cast<double>(whole)) * 4294967296.0);
            const auto df = static_cast<std::uint64_t>(step * 4294967296.0);
            constexpr float kFrac = 1.0f / 4294967296.0f;
            float gk = g;
            if (stereo) {
                for (int k = 0; k < run; ++k, f += df, gk += dg) {
                    const std::int64_t s0 = (whole + static_cast<std::int64_t>(f >> 32)) * 2;
                    const float frac = static_cast<float>(static_cast<std::uint32_t>(f)) * kFrac;
                    const float l0 = d[s0], r0 = d[s0 + 1], l1 = d[s0 + 2], r1 = d[s0 + 3];
                    o[2 * k] += (l0 + (l1 - l0) * frac) * gk;
                    o[2 * k + 1] += (r0 + (r1 - r0) * frac) * gk;
                }
            } else {
                for (int k = 0; k < run; ++k, f += df, gk += dg) {
                    const std::int64_t s0 = whole + static_cast<std::int64_t>(f >> 32);
                    const float frac = static_cast<float>(static_cast<std::uint32_t>(f)) * kFrac;
                    const float a = d[s0], b = d[s0 + 1];
                    const float m = (a + (b - a) * frac) * gk;
                    o[2 * k] += m;
                    o[2 * k + 1] += m;
                }
            }
            // The exact position moves once per stretch, so fixed-point rounding never adds up.
            pos += run * step;
            g += static_cast<float>(run) * dg;
            i += run;
            continue;
        }
        // The last frame of the clip and the seam: the next point wraps or holds.
        if (pos >= end) {
            if (!v.loop) {
                v.pos = end;
                Finish(v, index);
                return;
            }
            pos = std::fmod(pos, end);  // keeps the fraction, so the seam is sample-exact
            continue;
        }
        const auto idx = static_cast<std::int64_t>(pos);
        const float frac = static_cast<float>(pos - static_cast<double>(idx));
        const std::int64_t next = idx + 1 < n ? idx + 1 : (v.loop ? 0 : idx);
        float l, r;
        if (stereo) {
            const std::int64_t a = idx * 2, b = next * 2;
            l = d[a] + (d[b] - d[a]) * frac;
            r = d[a + 1] + (d[b + 1] - d[a + 1]) * frac;
        } else {
            l = r = d[idx] + (d[next] - d[idx]) * frac;
        }
        out[2 * i] += l * g;
        out[2 * i + 1] += r * g;
        g += dg;
        pos += step;
        ++i;
    }
    v.gain = v.target;
    v.pos = pos;
    // Ended exactly on the block's last frame: report it now, not a block late.
    if (!v.loop && pos >= end) Finish(v, index);
}

void Mixer::ApplyCommands() { Drain(); }

void Mixer::DropInactiveTail() {
    while (voicesInUse_ > 0 && !voices_[static_cast<std::size_t>(voicesInUse_ - 1)].active) --voicesInUse_;
}

void Mixer::Advance(int frames) {
    Drain();
    if (frames <= 0 || outputPaused_ || suspended_) return;
    const int count = voicesInUse_;
    for (int i = 0; i < count; ++i) {
        Voice& v = voices_[i];
        if (!v.active || v.paused) continue;
        const double end = static_cast<double>(v.clip->Samples());
        v.gain = v.target;
        if (end <= 0) {
            Finish(v, i);
            continue;
        }
        v.pos += static_cast<double>(frames) * v.step;
        if (v.pos >= end) {
            if (v.loop) {
                v.pos = std::fmod(v.pos, end);
            } else {
                v.pos = end;
                Finish(v, i);
                continue;
            }
        }
        status_[i].position.store(v.pos, std::memory_order_relaxed);
    }
    DropInactiveTail();
}

void Mixer::Render(float* out, int frames) {
    Drain();
    if (frames <= 0) return;
    std::memset(out, 0, sizeof(float) * static_cast<std::size_t>(frames) * kChannels);
    if (outputPaused_ || suspended_) return;
    const int count = voicesInUse_;
    for (int i = 0; i < count; ++i) {
        Voice& v = voices_[i];
        if (!v.active || v.paused) continue;
        MixVoice(v, i, out, frames);
        if (v.active) status_[i].position.store(v.pos, std::memory_order_relaxed);
    }
    DropInactiveTail();
    for (int i = 0; i < frames * kChannels; ++i) out[i] = SoftClip(out[i]);
}

}  // namespace engine
