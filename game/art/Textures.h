// The game's pictures, painted in code: the 21 costume skins of the ball, the open eyes, and the
// small textures of the course (laser glow, gem sparkle, soft particle, lily leaf, hoop net,
// bubble sheen). Pure functions: the same arguments give the same bytes on every run.
// Ball skins are laid out for the ball mesh's equirectangular mapping (see BallLayout.h).
#pragma once

#include <string_view>

#include "engine/render/Image.h"

namespace flonkit::art {

inline constexpr int kFirstCostume = 1;   // Basketball
inline constexpr int kLastCostume = 21;   // ElectroShock
inline constexpr int kBallTextureWidth = 256;  // default width; heights are half the width

// The skin of costume `costumeId` (1 Basketball ... 21 ElectroShock), `width` x `width`/2
// pixels (width at least 8). An empty image for an id outside 1..21.
engine::Image MakeCostumeTexture(int costumeId, int width = kBallTextureWidth);
// The costume manager's field name of a skin ("basketballTex" ... "electroshockTex"); empty
// for an id outside 1..21.
std::string_view CostumeTextureName(int costumeId);

// The same skins by name.
engine::Image BasketballTexture(int width = kBallTextureWidth);
engine::Image FootballTexture(int width = kBallTextureWidth);
engine::Image SmileyTexture(int width = kBallTextureWidth);
engine::Image NinjaTurtleTexture(int width = kBallTextureWidth);
engine::Image GolfballTexture(int width = kBallTextureWidth);
engine::Image Ball8Texture(int width = kBallTextureWidth);
engine::Image MilitaryTexture(int width = kBallTextureWidth);
engine::Image RainbowTexture(int width = kBallTextureWidth);
engine::Image NinjaTexture(int width = kBallTextureWidth);
engine::Image DiscoballTexture(int width = kBallTextureWidth);
engine::Image BeachballTexture(int width = kBallTextureWidth);
engine::Image EarthTexture(int width = kBallTextureWidth);
engine::Image CowTexture(int width = kBallTextureWidth);
engine::Image LadybugTexture(int width = kBallTextureWidth);
engine::Image PandaTexture(int width = kBallTextureWidth);
engine::Image BirdTexture(int width = kBallTextureWidth);
engine::Image GiraffeTexture(int width = kBallTextureWidth);
engine::Image PigTexture(int width = kBallTextureWidth);
engine::Image DuckTexture(int width = kBallTextureWidth);
engine::Image SealionTexture(int width = kBallTextureWidth);
engine::Image ElectroshockTexture(int width = kBallTextureWidth);

// Open eyes, for the eyes mesh (EyesMesh), whose texture coordinates are those of the ball
// underneath: a white eye with a black pupil and a highlight at each eye's place. Swapping in
// the body skin shows the skin under the eyes: the blink.
engine::Image EyesOpenTexture(int width = kBallTextureWidth);

// Course textures (RGBA; the alpha matters for the blended ones).
// Laser beam for a line renderer (u along the line, v across): white core, soft glow to
// transparent edges. 64 x 32. Tint it with the material colour.
engine::Image LaserTexture();
// A four-pointed star with a soft halo, white on transparent, 64 x 64: the gem's sparkle.
engine::Image GemSparkleTexture();
// A soft round dot, white with a smooth alpha falloff, 64 x 64: general particles.
engine::Image SoftParticleTexture();
// A water-lily leaf seen from above, for LilyLeafMesh's planar mapping: green with radial
// veins and a lighter rim. 128 x 128, opaque.
engine::Image LeafTexture();
// A diamond-mesh net, white strings on transparent, for HoopNetMesh. 128 x 64.
engine::Image NetTexture();
// A soap-film sheen for the bubble sphere: mostly clear with a faint rainbow and a highlight
// on the upper left of its face. 256 x 128, equirectangular like the ball.
engine::Image BubbleTexture();

}  // namespace flonkit::art
