#include "engine/math/Portable.h"
#include "engine/ui/UiParticles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

float UiParticles::Random01() {
    // xorshift32: the emitter's own stream, started from its seed.
    if (state_ == 0) state_ = seed ? seed : 1;
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
}

void UiParticles::Emit(int count) {
    float base = portable::Atan2(direction.y, direction.x);
    float halfSpread = spread * std::numbers::pi_v<float> / 180;
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        float angle = base + (Random01() * 2 - 1) * halfSpread;
        float v = speed * (1 + (Random01() * 2 - 1) * speedVariation);
        Particle p{};
        p.position = {(Random01() - 0.5f) * emitArea.x, (Random01() - 0.5f) * emitArea.y};
        p.velocity = {portable::Cos(angle) * v, portable::Sin(angle) * v};
        p.life = lifetime * (0.75f + 0.25f * Random01());
        p.size = size * (1 + (Random01() * 2 - 1) * sizeVariation);
        p.phase = Random01() * 2 * std::numbers::pi_v<float>;
        p.color = colors.empty() ? Color::White()
                                 : colors[std::min(colors.size() - 1, static_cast<std::size_t>(Random01() * colors.size()))];
        particles_.push_back(p);
    }
}

void UiParticles::Play() {
    playing_ = true;
    pending_ = 0;
    Emit(burst);
}

void UiParticles::Stop() { playing_ = false; }

void UiParticles::Clear() { particles_.clear(); }

void UiParticles::Advance(float seconds) {
    if (seconds <= 0) return;
    float keep = std::max(0.0f, 1 - drag * seconds);
    for (Particle& p : particles_) {
        p.age += seconds;
        p.velocity.y += gravity * seconds;
        p.velocity = p.velocity * keep;
        p.position = p.position + p.velocity * seconds;
        p.phase += seconds * 7;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (playing_ && rate > 0) {
        pending_ += rate * seconds;
        int n = static_cast<int>(pending_);
        pending_ -= static_cast<float>(n);
        Emit(n);
    }
}

}  // namespace engine
