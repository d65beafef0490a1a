// The screen-space layer drawn over the 3D scene: textured, tinted, optionally rounded quads in
// pixels from the bottom-left corner, drawn in submission order. The UI toolkit submits its
// elements here each frame; the renderer draws them after the world.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Texture.h"

namespace engine {

struct Quad2D {
    Vector2 min;                 // bottom-left corner, pixels
    Vector2 max;                 // top-right corner, pixels
    Color color = Color::White();  // multiplies the texture; alpha included
    const Texture* texture = nullptr;  // none: a plain colour
    Vector2 uvMin{0, 0};
    Vector2 uvMax{1, 1};
    float cornerRadius = 0;      // pixels
    // Only the part inside this rectangle is drawn (scroll views); max < min means no clip.
    Vector2 clipMin{0, 0};
    Vector2 clipMax{-1, -1};
};

struct OverlayCache;

class Overlay2D {
public:
    virtual ~Overlay2D() = default;
    virtual void DrawQuad(const Quad2D& quad) = 0;
    // The quads drawn from here to EndLayer make up one part of the overlay that shows nothing
    // outside `areaMin`..`areaMax` (pixels): the overlay may keep them drawn in `cache`'s picture
    // and show that while they stay the same (OverlayCache). By default they are drawn as they
    // come. A layer begun inside another belongs to the outer one.
    virtual void BeginLayer(OverlayCache& /*cache*/, Vector2 /*areaMin*/, Vector2 /*areaMax*/) {}
    virtual void EndLayer() {}
};

// Anything that draws into the overlay each frame (the UI). Registered with the renderer.
class OverlayProvider {
public:
    virtual ~OverlayProvider() = default;
    // Lower layers draw first.
    virtual int OverlayOrder() const { return 0; }
    virtual void DrawOverlay(Overlay2D& overlay) = 0;
};

}  // namespace engine
