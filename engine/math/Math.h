// Maths for the engine and the game: vectors, quaternions with Euler angles in degrees (and
// their blend), colours with HSV and tinting, scalar helpers (pi and the degree/radian
// factors, clamp, lerp, smooth damping, Perlin noise), the seedable random source, and the
// elementary functions (sin, cos, atan2, exp, pow...) that give the same bits on every machine.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Portable.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/math/Vector.h"
