// The game's icon: the ball in its basketball skin, seen from a little above and to the side,
// lit from the upper left, on a transparent background. Drawn with the game's own texture code
// at build time for the desktop's icon theme.
#pragma once

#include "engine/render/Image.h"

namespace flonkit::icon {

// A `size` x `size` RGBA image (size at least 1): the ball fills it but for a small margin,
// with smooth edges; every pixel outside the disc is fully transparent.
engine::Image MakeBallIcon(int size);

}  // namespace flonkit::icon
