// A part of the overlay kept drawn in a picture of its own (a scroll view's content): while its
// quads stay as they were, the overlay shows the picture in their place and draws them into it
// again only once they have changed and then stood still for a frame. Software GL then shades the
// part once a frame where it is opaque rather than once for each quad laid there. While a few of
// its quads change (a button pressed), the picture is still shown but where they were and are,
// and there the quads are drawn as they come.
// Whoever draws the part keeps its cache from frame to frame (UiScrollView); OverlayCollector
// decides, frame by frame, whether the picture stands in for the quads and when it is redrawn.
// The picture holds the quads' colour times their coverage (premultiplied alpha) over nothing, so
// laid over what is under it, it shows what the quads drawn there would, to the rounding of a
// blend. Where an untextured quad at full alpha lies in it, it is opaque: shown there, it hides
// the world and the overlay under it as the overlay's occluders do.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Overlay2D.h"
#include "engine/render/Texture.h"

namespace engine {

struct OverlayCache {
    // A quad as the part drew it, with what its picture was then.
    struct Seen {
        Quad2D quad;
        std::uint64_t textureId = 0, textureVersion = 0;
    };
    std::vector<Seen> last;  // the quads of the last frame the part was drawn in
    std::uint64_t lastFrame = 0;
    std::vector<Seen> held;  // what the picture shows
    std::uint64_t heldFrame = 0;  // the last frame the picture was shown in
    Vector2 heldOrigin;           // where its bottom-left corner lay on the screen when drawn
    // The parts of the picture to show, its own pixels from its bottom-left corner: where it is
    // opaque, and where else the quads drew something.
    struct Part {
        float x0, y0, x1, y1;
    };
    std::vector<Part> opaque, blended;
    std::shared_ptr<Texture> picture;
    long long redraws = 0;  // times the picture was drawn, for tests and measurements
};

}  // namespace engine
