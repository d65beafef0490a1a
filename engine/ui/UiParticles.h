// Particles drawn in the UI: bursts and streams of small textured quads that fly from an
// element's centre, fall under a gravity of their own, flip (their width swings, like paper
// turning over) and fade at the end of their life. For confetti and sparkles over screens;
// they never touch the game's state or its random source (each emitter has its own seed).
// They advance in unscaled time, as the rest of the UI does.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace engine {

class UiParticles final : public Component {
public:
    UiParticles() = default;
    UiParticles(const UiParticles& o)
        : Component(o), texture(o.texture), colors(o.colors), burst(o.burst), rate(o.rate), lifetime(o.lifetime),
          speed(o.speed), speedVariation(o.speedVariation), direction(o.direction), spread(o.spread),
          gravity(o.gravity), drag(o.drag), size(o.size), sizeVariation(o.sizeVariation), flip(o.flip),
          emitArea(o.emitArea), maxParticles(o.maxParticles), seed(o.seed) {}

    TextureRef texture;                         // none: plain squares
    std::vector<Color> colors;  // each particle takes one at random; none: white
    int burst = 0;              // particles at Play
    float rate = 0;             // particles per second while playing
    float lifetime = 2;         // seconds
    float speed = 500;          // reference units per second
    float speedVariation = 0.5f;  // fraction of `speed`
    Vector2 direction{0, 1};    // the middle of the spread (up)
    float spread = 60;          // degrees either side of `direction`
    float gravity = -900;       // reference units per second squared (negative falls)
    float drag = 0.6f;          // fraction of velocity lost per second
    float size = 16;            // reference units
    float sizeVariation = 0.4f;  // fraction of `size`
    bool flip = true;           // width swings as the piece turns
    Vector2 emitArea{0, 0};     // reference units: particles start anywhere in this box around the centre
    int maxParticles = 256;
    std::uint32_t seed = 0x9E3779B9u;

    void Play();   // a burst, then `rate` per second until Stop
    void Stop();   // no new particles; the flying ones finish
    void Clear();  // every particle gone at once
    bool IsPlaying() const { return playing_; }
    std::size_t ParticleCount() const { return particles_.size(); }

    struct Particle {
        Vector2 position;  // reference units from the element's centre
        Vector2 velocity;
        float age;
        float life;
        float size;
        float phase;  // of the flip
        Color color;
    };
    const std::vector<Particle>& Particles() const { return particles_; }
    // Moves the particles by `seconds` and emits the stream's new ones.
    void Advance(float seconds);

private:
    float Random01();
    void Emit(int count);

    std::vector<Particle> particles_;
    bool playing_ = false;
    float pending_ = 0;  // fractional particles of the stream
    std::uint32_t state_ = 0;
};

}  // namespace engine
