/*
 * Synthesizes the sound effects sample by sample and hands them out by name as audio clips. A
 * maker function computes a sound's samples from oscillators, filtered noise and envelopes, and
 * the effects end in Finish for fades and level. The kSounds table ties names to makers;
 * SynthesizeSound looks a maker up, MakeSoundClip wraps its samples in a clip, and SoundClip keeps
 * finished clips for reuse. Oscillators and filters live outside the sample loops because they
 * carry state from one sample to the next.
 */
#include "game/art/Sounds.h"

#include <array>
#include <map>
#include <mutex>
#include <string>

#include "engine/math/Random.h"
#include "game/art/Synth.h"

namespace flonkit::art {
namespace synth {

// Sine of a phase counted in whole turns, read from a table built on first use with linear
// interpolation between entries. Phase 0.25 gives p = 512, a quarter of the table, where the sine
// is 1. The extra last entry repeats the start of the turn, so index 2047 still has a right-hand
// neighbour.
float SineTurns(float phase) {
    constexpr int kSize = 2048;
    static const std::array<float, kSize + 1> table = [] {
        std::array<float, kSize + 1> t{};
        for (int i = 0; i <= kSize; ++i) t[i] = std::sin(2 * kPi * static_cast<float>(i) / kSize);
        return t;
    }();
    float p = (phase - std::floor(phase)) * kSize;
    int i = static_cast<int>(p);
    float f = p - static_cast<float>(i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

}  // namespace synth

namespace {
using namespace synth;

// White noise in -1..1 from the engine's deterministic generator.
struct Noise {
    engine::Random rng;
    explicit Noise(std::uint64_t seed) : rng(seed) {}
    float Next() { return rng.Value() * 2 - 1; }
};

// Takes the samples by value so that makers can move their buffer in. The fades run first, so
// Normalize works on the samples as they will be heard.
std::vector<float> Finish(std::vector<float> s, float fadeIn = 0.002f, float fadeOut = 0.01f) {
    Fade(s, fadeIn, fadeOut);
    Normalize(s);
    return s;
}

// The tone slides from 1900 Hz to 1630 Hz over the 45 ms, while the noise dies four times faster
// and only colours the attack. The fade-in is shorter than the default because that noise fades
// with a time constant of just 2 ms.
std::vector<float> ButonClick() {
    std::vector<float> s(Samples(0.045f));
    Oscillator o;
    Noise n(11);
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = Seconds(i);
        s[i] = o.Sine(1900 - 6000 * t) * std::exp(-t / 0.008f) + n.Next() * 0.3f * std::exp(-t / 0.002f);
    }
    return Finish(std::move(s), 0.0005f, 0.005f);
}

// A bright tone: a square-ish sum of odd harmonics.
float Bright(Oscillator& a, Oscillator& b, float hz) { return a.Sine(hz) + 0.3f * b.Sine(hz * 3); }

// Both notes share one oscillator pair, so at 75 ms the pitch jumps without restarting the waves;
// only the envelope starts again.
std::vector<float> Buy() {
    std::vector<float> s(Samples(0.5f));
    Oscillator a, b;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = Seconds(i);
        bool second = t >= 0.075f;
        float hz = second ? NoteHz(88) : NoteHz(83);  // E6 after B5
        float env = second ? AttackDecay(t - 0.075f, 0.002f, 0.12f) : AttackDecay(t, 0.002f, 0.2f);
        s[i] = Bright(a, b, hz) * env;
    }
    return Finish(std::move(s));
}

std::vector<float> GameOver() {
    const std::array<float, 4> notes = {67, 64, 60, 55};  // G4 E4 C4 G3, the last one sagging
    std::vector<float> s(Samples(1.5f));
    Oscillator o, v;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = Seconds(i);
        // Notes start every 0.22 s and the last one holds to the end: t = 0.5 gives k = 2 and
        // local = 0.06, while anything from 0.66 s on stays at k = 3.
        int k = std::min(3, static_cast<int>(t / 0.22f));
        float local = t - 0.22f * static_cast<float>(k);
        // Pitch is in semitones, so the last note sinks by at most 0.8 * 2.5 = 2 of them.
        float midi = notes[k] - (k == 3 ? std::min(local, 0.8f) * 2.5f : 0.0f);
        float vibrato = k == 3 ? 0.15f * v.Sine(5) : 0.0f;
        float env = AttackDecay(local, 0.01f, k == 3 ? 0.35f : 0.15f);
        s[i] = o.Triangle(NoteHz(midi + vibrato)) * env;
    }
    return Finish(std::move(s));
}

std::vector<float> HighScore() {
    const std::array<float, 6> notes = {72, 76, 79, 84, 88, 91};  // C5 E5 G5 C6 E6 G6
    std::vector<float> s(Samples(1.3f));
    // Note k owns oscillators 2k (fundamental) and 2k + 1 (octave), since earlier notes keep
    // ringing under the later ones.
    std::vector<Oscillator> osc(notes.size() * 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = Seconds(i), sum = 0;
        for (std::size_t k = 0; k < notes.size(); ++k) {
            float start = 0.075f * static_cast<float>(k);
            if (t < start) continue;
            float hz = NoteHz(notes[k]);
            float env = AttackDecay(t - start, 0.003f, k + 1 == notes.size() ? 0.35f : 0.18f);
            sum += (osc[2 * k].Sine(hz) + 0.25f * osc[2 * k + 1].Sine(hz * 2)) * env;
        }
        s[i] = sum;
    }
    return Finish(std::move(s));
}

std::vector<float> ItemCollected() {
    // A chime: a bell-like pair of partials per note, the second note a fifth higher.
    std::vector<float> s(Samples(0.7f));
    std::array<Oscillator, 4> o;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = Seconds(i);
        float a = NoteHz(84), b = NoteHz(91);
        // The partial at 2.76 times the pitch is not a whole multiple, which gives the metallic,
        // bell-like colour.
        float v = (o[0].Sine(a) + 0.35f * o[1].Sine(a * 2.76f)) * AttackDecay(t, 0.002f, 0.16f);
        if (t > 0.06f) v += (o[2].Sine(b) + 0.35f * o[3].Sine(b * 2.76f)) * AttackDecay(t - 0.06f, 0.002f, 0.22f);
        s[i] = v;
    }
    return Finish(std::move(s));
}

std::vector<float> Jump() {
    std::vector<float> s(Samples(0.2f));
    Oscillator o, h;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = Seconds(i), p = t / 0.2f;
        float hz = 320 * std::pow(3.0f, p);  // 320 Hz up to 960 Hz
        // The (1 - p) factor brings the level down to zero at the end of the 0.2 s, whatever the
        // pitch is doing.
        float env = std::min(1.0f, t / 0.008f) * (1 - p) * (1 - p * 0.5f);
        s[i] = (o.Sine(hz) + 0.2f * h.Sine(hz * 2)) * env;
    }
    return Finish(std::move(s));
}

std::vector<float> Scream() {
    // A cartoon yelp: a buzzy voice that shoots up, wobbles and falls, through two vowel formants.
    std::vector<float> s(Samples(1.0f));
    Oscillator voice, wobble;
    Filter f1, f2;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = Seconds(i);
        // The two lines meet at 0.15 s, where 500 + 4000 * 0.15 = 1100, so the pitch turns without
        // a jump; it then falls to about 675 Hz.
        float pitch = t < 0.15f ? 500 + 4000 * t : 1100 - 500 * (t - 0.15f);
        pitch *= 1 + 0.06f * wobble.Sine(7.5f);
        float x = voice.Saw(pitch);
        // Goes from 0.5 to 1 in the first third of a second, moving the formants from 850 to 950
        // Hz and from 1300 to 1450 Hz.
        float vowel = 0.5f + 0.5f * std::min(1.0f, t * 3);
        float y = f1.Process(x, 750 + 200 * vowel, 6).band + 0.7f * f2.Process(x, 1150 + 300 * vowel, 7).band;
        // A decay time of 10 s hardly lowers a one-second sound, so the straight ramp over the
        // last quarter second does the closing.
        s[i] = y * AttackDecay(t, 0.03f, 10) * (t > 0.75f ? (1 - t) / 0.25f : 1.0f);
    }
    return Finish(std::move(s));
}

std::vector<float> SplashWater() {
    std::vector<float> s(Samples(0.8f));
    Noise n(31);
    Filter f;
    Oscillator drop;
    // Droplets draw from their own generator, so changing how often they fall leaves the splash
    // noise as it was.
    engine::Random drops(32);
    // A negative start means that no droplet has fallen yet.
    float dropStart = -1, dropHz = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = Seconds(i);
        float cutoff = 4500 * std::exp(-t / 0.25f) + 500;
        float v = f.Process(n.Next(), cutoff, 0.8f).low * AttackDecay(t, 0.006f, 0.2f);
        // Droplets: short rising blips scattered through the tail.
        if (t > 0.08f && drops.Value() < 0.0004f) dropStart = t, dropHz = drops.Range(900.0f, 1800.0f);
        // One droplet sounds at a time: a new one replaces the current one. Each lasts 40 ms and
        // climbs to 1.8 times its starting pitch.
        if (dropStart >= 0 && t - dropStart < 0.04f) {
            float dt = t - dropStart;
            v += 0.25f * drop.Sine(dropHz * (1 + dt * 20)) * std::exp(-dt / 0.012f);
        }
        s[i] = v;
    }
    return Finish(std::move(s), 0.002f, 0.05f);
}

std::vector<float> WaveSwell() {
    std::vector<float> s(Samples(3.0f));
    Noise n(41);
    Filter f;
    Oscillator lfo;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = Seconds(i);
        // A quarter sine rises for 1.3 s and a quarter cosine falls for the remaining 1.7 s,
        // meeting at 1. If the length of the sound changes, these times must change with it.
        // Squaring then softens both ends.
        float swell = t < 1.3f ? std::sin(t / 1.3f * kPi / 2) : std::cos((t - 1.3f) / 1.7f * kPi / 2);
        swell = swell * swell;
        float cutoff = 350 + 1100 * swell + 100 * lfo.Sine(0.7f);
        s[i] = f.Process(n.Next(), cutoff, 0.7f).low * swell;
    }
    return Finish(std::move(s), 0.01f, 0.05f);
}

std::vector<float> Teleport() {
    std::vector<float> s(Samples(0.75f));
    Noise n(51);
    Filter f;
    Oscillator tone, shimmer;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = Seconds(i), p = t / 0.75f;
        // Exponential sweeps rise evenly to the ear: the noise band goes from 300 to 4200 Hz and
        // the tone below from 200 to 1200 Hz. The sin(p * pi) factor swells both from silence and
        // back.
        float sweep = 300 * std::pow(14.0f, p);
        float whoosh = f.Process(n.Next(), sweep, 3).band * std::sin(p * kPi);
        float hz = 200 * std::pow(6.0f, p) * (1 + 0.02f * shimmer.Sine(23));
        float rise = tone.Sine(hz) * std::sin(p * kPi) * (0.6f - 0.4f * p);
        s[i] = whoosh * 1.4f + rise * 0.5f;
    }
    return Finish(std::move(s));
}

std::vector<float> Explosion() {
    std::vector<float> s(Samples(1.6f));
    Noise n(61);
    Filter f, g;
    Oscillator thump;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = Seconds(i);
        // Three layers make the blast: a rumble whose cutoff drops from 1020 Hz towards 120 Hz, a
        // crack that fades with a 30 ms time constant, and a boom sliding from 80 Hz towards 35
        // Hz.
        float rumble = f.Process(n.Next(), 120 + 900 * std::exp(-t / 0.12f), 0.9f).low * AttackDecay(t, 0.004f, 0.45f);
        float crack = g.Process(n.Next(), 3000, 0.7f).band * std::exp(-t / 0.03f);
        float boom = thump.Sine(35 + 45 * std::exp(-t / 0.08f)) * AttackDecay(t, 0.003f, 0.3f);
        s[i] = rumble * 1.6f + crack * 0.5f + boom;
    }
    return Finish(std::move(s), 0.001f, 0.1f);
}

std::vector<float> HoopHit() {
    std::vector<float> s(Samples(0.45f));
    Oscillator thud;
    std::array<Oscillator, 3> ring;
    // The partials are not multiples of one another, so the rim rings like metal. Higher ones die
    // sooner: their decay times are 0.12, 0.06 and 0.04 s.
    const std::array<float, 3> partials = {620, 1390, 2110};
    const std::array<float, 3> level = {0.35f, 0.25f, 0.15f};
    Noise n(71);
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = Seconds(i);
        float v = thud.Sine(70 + 60 * std::exp(-t / 0.03f)) * AttackDecay(t, 0.002f, 0.06f);
        for (std::size_t k = 0; k < partials.size(); ++k)
            v += ring[k].Sine(partials[k]) * level[k] * AttackDecay(t, 0.001f, 0.12f / static_cast<float>(k + 1));
        v += n.Next() * 0.2f * std::exp(-t / 0.004f);
        s[i] = v;
    }
    return Finish(std::move(s), 0.0005f, 0.03f);
}

std::vector<float> Basket() {
    // The net's swish: noise through a band that sweeps up and back down.
    std::vector<float> s(Samples(0.5f));
    Noise n(81);
    Filter f, g;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = Seconds(i), p = t / 0.5f;
        // The sweep peaks at 5700 Hz when p = 0.3125 and is back at 1500 Hz by p = 0.625, where
        // the clamp holds it.
        float centre = 1200 + 4200 * std::sin(std::min(1.0f, p * 1.6f) * kPi) + 300;
        float env = std::sin(std::min(1.0f, p * 5) * kPi / 2) * (1 - p) * (1 - p);
        // Drawn once per sample so that both bands filter the same noise.
        float x = n.Next();
        s[i] = (f.Process(x, centre, 2.2f).band + 0.5f * g.Process(x, centre * 1.8f, 3).band) * env;
    }
    return Finish(std::move(s));
}

std::vector<float> ElectroShock() {
    std::vector<float> s(Samples(0.9f));
    Noise n(91);
    engine::Random sparks(92);
    Filter f;
    Oscillator buzz, flutter, surge;
    float spark = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = Seconds(i);
        // Crackle: random sharp clicks of varying strength.
        if (sparks.Value() < 0.004f) spark = sparks.Range(0.4f, 1.0f) * (sparks.Value() < 0.5f ? -1.0f : 1.0f);
        float click = f.Process(spark + n.Next() * 0.05f, 2500, 1.2f).high;
        // Shrinks the spark after the filter has read it, so a click starts at full strength and
        // is down to about a seventh ten samples later.
        spark *= 0.82f;
        // The saw wavers between 92 and 108 Hz while the surge moves its level between 0.2 and 1
        // before the final scaling.
        float hum = buzz.Saw(100 + 8 * flutter.Sine(13)) * (0.6f + 0.4f * surge.Sine(7)) * 0.35f;
        float env = AttackDecay(t, 0.01f, 10) * (t > 0.7f ? (0.9f - t) / 0.2f : 1.0f);
        s[i] = (click + hum) * env;
    }
    return Finish(std::move(s));
}

using Maker = std::vector<float> (*)();
struct Entry {
    std::string_view name;
    Maker make;
};
// A Maker takes no arguments and a function pointer cannot carry defaults, so this wrapper
// supplies GameMusic's.
std::vector<float> Music() { return GameMusic(); }
// The array size must match the list: with fewer entries it would still compile, leaving an empty
// name and a null maker at the end. The order here is also the order of SoundNames.
constexpr std::array<Entry, 15> kSounds = {
    Entry{"butonClick", ButonClick}, {"buy", Buy},         {"gameOver", GameOver},     {"highScore", HighScore},
    {"gameMusic", Music},           {"itemCollected", ItemCollected}, {"jump", Jump},  {"scream", Scream},
    {"splashWater", SplashWater},   {"wave", WaveSwell},   {"teleport", Teleport},    {"explosion", Explosion},
    {"hoopHit", HoopHit},           {"basket", Basket},    {"electroShock", ElectroShock}};
// Copied from kSounds at compile time, so a sound is named in one place only.
constexpr std::array<std::string_view, 15> kNames = [] {
    std::array<std::string_view, 15> names{};
    for (std::size_t i = 0; i < kSounds.size(); ++i) names[i] = kSounds[i].name;
    return names;
}();

}  // namespace

// The span points at static data and stays valid for the whole run.
std::span<const std::string_view> SoundNames() { return kNames; }

// Runs the maker afresh on every call; a name that matches no entry exactly gives an empty vector,
// which MakeSoundClip turns into nullptr.
std::vector<float> SynthesizeSound(std::string_view name) {
    for (const Entry& e : kSounds)
        if (e.name == name) return e.make();
    return {};
}

engine::AudioClipRef MakeSoundClip(std::string_view name) {
    std::vector<float> samples = SynthesizeSound(name);
    if (samples.empty()) return nullptr;
    return engine::AudioClip::FromFloatAsInt16(std::string(name), samples, 1, kSoundRate);
}

// Makes a clip on the first request and returns the stored one afterwards. The lock is held during
// synthesis, so two threads cannot build the same sound twice, but a request for another sound
// waits too. Unknown names are not stored and return nullptr each time.
engine::AudioClipRef SoundClip(std::string_view name) {
    static std::mutex mutex;
    // The transparent comparator std::less<> lets find take the string_view without building a
    // string.
    static std::map<std::string, engine::AudioClipRef, std::less<>> made;
    std::lock_guard lock(mutex);
    if (auto it = made.find(name); it != made.end()) return it->second;
    auto clip = MakeSoundClip(name);
    if (clip) made.emplace(std::string(name), clip);
    return clip;
}

}  // namespace flonkit::art
