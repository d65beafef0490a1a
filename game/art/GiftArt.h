// The gift screen's pictures, painted in code: the box's two halves (a lid with its bow and a
// base with its ribbon, drawn so that laid on the same centre they make the closed box) and
// the eleven gifts, heaps of gems that grow and brighten with their worth.
#pragma once

#include "engine/render/Image.h"

namespace flonkit::art {

inline constexpr int kGiftCount = 11;

// Gift `index` (0 to 10, the order of worth; others clamp), `pixels` square.
engine::Image GiftImage(int index, int pixels);
// The lid fills the top 40 % of its picture and its bow stands above it; the base the rest.
// Both are `width` x `width` pixels.
engine::Image GiftLidImage(int width);
engine::Image GiftBaseImage(int width);
// The two halves together: the closed box.
engine::Image GiftBoxImage(int width);

}  // namespace flonkit::art
