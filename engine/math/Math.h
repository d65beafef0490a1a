// Maths for the engine and the game: vectors, quaternions with Euler angles in degrees (and
// their blend), colours with HSV and tinting, scalar helpers (pi and the degree/radian
// factors, clamp, lerp, smooth damping, Perlin noise) and the seedable random source.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/math/Vector.h"
