// Where things sit on the ball: the mapping between the ball mesh's texture coordinates and
// directions from its centre, and the places of the eyes and eyebrows. Textures and face-part
// meshes are both made from these, so a painted face lines up with the 3D parts.
#pragma once

#include "engine/math/Vector.h"

namespace flonkit::art {

// The ball: radius 0.5, its face towards +z (the camera), y up, x to the viewer's right.
inline constexpr float kBallRadius = 0.5f;
// The ball mesh (engine::meshes::Sphere) puts u = 0 at +x, a quarter turn on at +z, and v = 0 at
// the bottom pole. Images are stored top row first, so row 0 is the top pole.
engine::Vector3 BallDirectionAt(engine::Vector2 uv);
// Inverse of BallDirectionAt for a unit direction; u in [0, 1).
engine::Vector2 BallUvOf(engine::Vector3 direction);
// The unit direction seen at the centre of pixel (x, y) of a ball texture of the given size.
engine::Vector3 BallDirectionAtPixel(int x, int y, int width, int height);

// Unit directions from the ball's centre to the middle of its left (-x) and right eye.
engine::Vector3 EyeDirection(bool right);
// World radius of an eye, and the angle (radians, seen from the ball's centre) it covers.
inline constexpr float kEyeRadius = 0.105f;
inline constexpr float kEyeDistance = 0.46f;  // from the ball's centre to the eye's centre
float EyeAngularRadius();

}  // namespace flonkit::art
