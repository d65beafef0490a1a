// Particle effects: bursts and streams of camera-facing quads simulated in world space with
// the engine's random source, in game time (they stand still while the game is paused).
// One draw call per system; no allocation once its pool (maxParticles) exists.
#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

struct FloatRange {
    float min = 0, max = 0;
};

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color = Color::White();
};

class ParticleSystem final : public Component {
public:
    // One cycle of emission, seconds; looping systems start the next cycle at once.
    float duration = 1;
    bool looping = false;
    bool playOnAwake = true;  // Play() when the object comes alive or is switched on
    int burstCount = 10;      // particles emitted at the start of each cycle
    float emissionRate = 0;   // particles per second during a cycle
    int maxParticles = 100;
    FloatRange startSpeed{2, 4};     // world units per second
    FloatRange startLifetime{1, 1};  // seconds
    FloatRange startSize{0.3f, 0.3f};  // world units
    Color startColor = Color::White();
    float gravityModifier = 0;       // times (0, -9.81, 0)
    float coneAngle = 180;           // degrees around the object's up; 180 sends in every direction
    float radius = 0;                // particles start this far from the centre, along their direction
    Color colorOverLifeStart = Color::White();  // multiplies startColor from birth ...
    Color colorOverLifeEnd{1, 1, 1, 0};         // ... to death
    float sizeOverLifeStart = 1;
    float sizeOverLifeEnd = 1;
    MaterialRef material;  // none: additive with a soft round dot

    void OnEnable() override;
    void OnDisable() override;

    // Starts a cycle (again from the beginning if already playing).
    void Play();
    // Ends emission; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    void StopAndClear() { Stop(true); }
    // Removes every live particle.
    void Clear() { particles_.clear(); }
    // Emits `count` particles now, within maxParticles.
    void Emit(int count);
    // From Play until emission has ended (a non-looping cycle ran out, or Stop) and no particle is alive.
    bool IsPlaying() const { return playing_ && (emitting_ || !particles_.empty()); }
    bool IsEmitting() const { return playing_ && emitting_; }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    // Seconds into the current cycle.
    float CycleTime() const { return cycleTime_; }

    // Advances by `seconds` of game time; the renderer calls it after LateUpdate.
    void Simulate(float seconds);

private:
    std::vector<Particle> particles_;
    float cycleTime_ = 0;
    float emitDebt_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    bool burstDue_ = false;
};

}  // namespace engine
