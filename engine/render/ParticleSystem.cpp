#include "engine/math/Portable.h"
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/math/Mathf.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

float Pick(Random& rng, FloatRange r) { return r.max > r.min ? rng.Range(r.min, r.max) : r.min; }

// A direction within `coneDegrees` of +y, uniform over the cap's area.
Vector3 ConeDirection(Random& rng, float coneDegrees) {
    float cosMax = portable::Cos(std::clamp(coneDegrees, 0.0f, 180.0f) * kDegToRad);
    float z = 1 - rng.Value() * (1 - cosMax);  // cos of the angle from the axis
    float phi = rng.Value() * 2 * kPi;
    float s = std::sqrt(std::max(0.0f, 1 - z * z));
    return {s * portable::Cos(phi), z, s * portable::Sin(phi)};
}
}  // namespace

void ParticleSystem::OnEnable() {
    GetEngine().SystemOf<Renderer>().Add(this);
    particles_.reserve(static_cast<std::size_t>(std::max(maxParticles, 0)));
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() { GetEngine().SystemOf<Renderer>().Remove(this); }

void ParticleSystem::Play() {
    playing_ = true;
    emitting_ = true;
    burstDue_ = true;
    cycleTime_ = 0;
    emitDebt_ = 0;
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    emitting_ = false;
    burstDue_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    if (count <= 0 || !IsActiveAndEnabled()) return;
    Random& rng = GetEngine().GetRandom();
    const Transform& t = GetTransform();
    Vector3 origin = t.Position();
    Quaternion rotation = t.Rotation();
    const auto cap = static_cast<std::size_t>(std::max(maxParticles, 0));
    if (particles_.capacity() < cap) particles_.reserve(cap);
    for (int i = 0; i < count && particles_.size() < cap; ++i) {
        Vector3 dir = rotation * ConeDirection(rng, coneAngle);
        Particle p;
        p.position = origin + dir * radius;
        p.velocity = dir * Pick(rng, startSpeed);
        p.lifetime = std::max(Pick(rng, startLifetime), 1e-4f);
        p.size = Pick(rng, startSize);
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float seconds) {
    if (seconds <= 0) return;
    // Age and move what is alive; the dead are swapped out (order does not matter).
    const Vector3 gravity{0, -9.81f * gravityModifier, 0};
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += seconds;
        if (p.age >= p.lifetime) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += gravity * seconds;
        p.position += p.velocity * seconds;
        ++i;
    }
    if (!playing_ || !emitting_) return;
    if (burstDue_) {
        burstDue_ = false;
        Emit(burstCount);
    }
    if (emissionRate > 0) {
        emitDebt_ += emissionRate * std::max(0.0f, std::min(seconds, duration - cycleTime_));
        int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
    }
    cycleTime_ += seconds;
    if (cycleTime_ >= duration) {
        if (looping && duration > 0) {
            cycleTime_ = std::fmod(cycleTime_, duration);
            burstDue_ = true;
        } else {
            emitting_ = false;
        }
    }
}

}  // namespace engine
