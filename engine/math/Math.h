// Maths for the engine and the game: vectors, quaternions with Euler angles in degrees,
// colours with HSV, scalar helpers (clamp, lerp, smooth damping, Perlin noise) and the
// seedable random source.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/math/Vector.h"
