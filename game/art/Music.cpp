#include <array>
#include <cmath>
#include <numbers>

#include "game/art/Sounds.h"
#include "game/art/Synth.h"

namespace flonkit::art {
namespace {
using namespace synth;

struct Chord {
    int root;   // pitch class, 0 = C
    bool minor;
};
// Four phrases of four bars; the last bar's G leads back into the first bar's C.
constexpr std::array<Chord, 16> kProgression = {
    Chord{0, false}, {9, true}, {5, false}, {7, false},  // C Am F G
    {0, false},      {9, true}, {5, false}, {7, false},  // C Am F G
    {9, true},       {5, false}, {0, false}, {7, false},  // Am F C G
    {5, false},      {0, false}, {2, true},  {7, false}}; // F C Dm G

// Melody rhythms on eighth notes: an index into the chord's tones counted upwards from the
// root in the fifth octave (0 root, 1 third, 2 fifth, 3 root an octave up, 4 third above
// that), or -1 for a rest.
constexpr std::array<std::array<int, 8>, 4> kPatterns = {{{0, -1, 1, 2, -1, 1, -1, -1},
                                                          {2, -1, 1, -1, 0, -1, 1, -1},
                                                          {3, -1, 2, 1, -1, 2, -1, -1},
                                                          {1, -1, 2, -1, 4, -1, -1, -1}}};

// The pitch (MIDI) of tone `index` of a chord, counted upwards from `floor`.
float ChordTone(const Chord& c, int index, int floor) {
    const int steps[3] = {0, c.minor ? 3 : 4, 7};
    int base = floor + ((c.root - floor) % 12 + 12) % 12;
    return static_cast<float>(base + steps[index % 3] + 12 * (index / 3));
}

// A steady sine by rotation (no table, no phase wrap): the music's notes never glide.
struct Phasor {
    double re = 0, im = 1, c, s;
    explicit Phasor(float hz) : c(std::cos(2 * std::numbers::pi * hz / kRate)), s(std::sin(2 * std::numbers::pi * hz / kRate)) {}
    float Next() {
        double r = re * c - im * s;
        im = re * s + im * c;
        re = r;
        return static_cast<float>(re);
    }
};
// exp(-t / tau) advanced one sample at a time.
struct Decay {
    float value = 1, factor;
    explicit Decay(float tau) : factor(std::exp(-1 / (tau * kRate))) {}
    float Next() { return value *= factor; }
};

// Adds `length` samples made by `voice(t)` from `start`, wrapping past the end of the loop so
// that tails sounding over the seam continue at its beginning.
template <class Voice>
void AddWrapped(std::vector<float>& loop, std::size_t start, std::size_t length, Voice&& voice) {
    const std::size_t n = loop.size();
    std::size_t at = start % n;
    for (std::size_t i = 0; i < length; ++i) {
        loop[at] += voice(Seconds(i));
        if (++at == n) at = 0;
    }
}

}  // namespace

std::vector<float> GameMusic(int bars, int bpm) {
    bars = std::max(bars, 1);
    bpm = std::clamp(bpm, 40, 240);
    const float beat = 60.0f / static_cast<float>(bpm);
    const float bar = beat * 4;
    std::vector<float> loop(Samples(bar * static_cast<float>(bars)));
    const std::size_t barSamples = loop.size() / static_cast<std::size_t>(bars);

    for (int b = 0; b < bars; ++b) {
        const Chord& chord = kProgression[static_cast<std::size_t>(b) % kProgression.size()];
        const std::size_t barStart = barSamples * static_cast<std::size_t>(b);

        // Pad: each chord tone as a slowly swelling pair of slightly detuned sines.
        const float release = 0.9f;
        std::array<Phasor, 6> pad = {Phasor(1), Phasor(1), Phasor(1), Phasor(1), Phasor(1), Phasor(1)};
        for (int k = 0; k < 3; ++k) {
            float hz = NoteHz(ChordTone(chord, k, 55));
            pad[2 * k] = Phasor(hz * 0.9977f);
            pad[2 * k + 1] = Phasor(hz * 1.0023f);
        }
        AddWrapped(loop, barStart, Samples(bar + release), [&](float t) {
            float env = std::min(1.0f, t / 0.5f);
            if (t > bar) env *= std::cos((t - bar) / release * kPi / 2);
            float sum = 0;
            for (Phasor& p : pad) sum += p.Next();
            return sum * 0.05f * env;
        });

        // Bass: the root for three beats, then the fifth for one.
        for (int part = 0; part < 2; ++part) {
            float midi = ChordTone(chord, part == 0 ? 0 : 2, 36);
            float length = part == 0 ? beat * 3 : beat;
            float hz = NoteHz(midi);
            Phasor f1(hz), f2(hz * 2);
            Decay fall(0.9f);
            AddWrapped(loop, barStart + (part == 0 ? 0 : Samples(beat * 3)), Samples(length), [&, length](float t) {
                float env = std::min(1.0f, t / 0.01f) * fall.Next() * std::min(1.0f, (length - t) / 0.05f);
                return (f1.Next() + 0.3f * f2.Next()) * 0.16f * env;
            });
        }

        // Melody: plucked notes, sparser in the bars that close a phrase.
        const auto& pattern = kPatterns[static_cast<std::size_t>(b) % kPatterns.size()];
        for (int slot = 0; slot < 8; ++slot) {
            int tone = pattern[static_cast<std::size_t>(slot)];
            if (tone < 0 || (b % 4 == 3 && slot >= 4)) continue;
            float hz = NoteHz(ChordTone(chord, tone, 72));
            Phasor p1(hz), p2(hz * 2), p3(hz * 3);
            Decay ring(0.35f), second(0.15f), third(0.07f);
            AddWrapped(loop, barStart + Samples(beat * 0.5f * static_cast<float>(slot)), Samples(1.1f), [&](float t) {
                float body = p1.Next() + 0.5f * p2.Next() * second.Next() + 0.2f * p3.Next() * third.Next();
                float env = std::min(1.0f, t / 0.004f) * ring.Next() * std::min(1.0f, (1.1f - t) / 0.1f);
                return body * 0.11f * env;
            });
        }
    }
    Normalize(loop);
    return loop;
}

}  // namespace flonkit::art
