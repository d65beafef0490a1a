// Overdraw: how many times each pixel of a frame is shaded. A backend that can count hands over
// one count a pixel (saturating at 255); this module turns them into the figures the log prints
// and into a heat picture shown in place of the frame. Counting itself is the backend's.
#pragma once

#include <cstdint>
#include <span>

#include "engine/math/Color.h"
#include "engine/render/Image.h"

namespace engine {

// The shadings of one frame, or the sum of several frames' (Add).
struct OverdrawCount {
    long long pixels = 0;    // of the window
    long long shadings = 0;  // fragments shaded, all pixels together
    long long once = 0, twice = 0, more = 0;  // pixels shaded exactly once, twice, three times or more

    long long Covered() const { return once + twice + more; }
    // Shadings per pixel shaded at all; 0 when none was.
    double PerCoveredPixel() const;
    // Of the window's pixels, 0 to 1; `times` 0 gives those never shaded, 3 those shaded 3 or more times.
    double Share(int times) const;
    void Add(const OverdrawCount& other);
};

// The figures of one frame's counts, one a pixel.
OverdrawCount CountOverdraw(std::span<const std::uint8_t> counts);

// The colour a pixel shaded `times` times is shown in: black for none, then blue, green, yellow,
// orange, red and white from six on, so that each step can be told apart by eye.
Color OverdrawHeat(int times);

// The heat picture of one frame's counts, bottom row first (as GL reads them); the picture is top
// row first.
Image OverdrawPicture(std::span<const std::uint8_t> counts, int width, int height);

}  // namespace engine
