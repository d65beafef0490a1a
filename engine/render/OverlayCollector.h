// Turns a frame's overlay quads into the batches the backend draws, the atlas's texture for most
// of them, so that a screen takes a few calls and the software rasteriser shades few pixels twice.
// Nothing a player sees changes but for the rounding of a blend:
// - what a later plain quad at full opacity (a panel, a button's face) covers is cut out of the
//   quads under it;
// - where a plain quad lies straight over another plain one, the two are one layer of their
//   blended colour;
// - a clipped quad is cut to its clip (the pixels a scissor of the clip's whole pixels would keep);
// - quads go in runs of one texture: each after all the earlier ones it overlaps, which is the
//   only order that shows, so pictures with textures of their own do not split a run each time.
// Every cut is exact: what a vertex carries runs linearly across its quad.
#pragma once

#include <list>
#include <vector>

#include "engine/render/Overlay2D.h"
#include "engine/render/OverlayAtlas.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class OverlayCollector final : public Overlay2D {
public:
    // `atlas` null: every quad keeps its own texture and is drawn as it comes, whole but for its
    // clip (as for comparisons).
    OverlayCollector(RenderFrame& frame, OverlayAtlas* atlas) : frame_(frame), atlas_(atlas) {}

    void DrawQuad(const Quad2D& quad) override;
    // Puts the quads drawn so far into the frame's overlay vertices and batches.
    void Finish();

private:
    struct Rect {
        float x0, y0, x1, y1;  // pixels, x0 < x1 and y0 < y1
    };
    struct Pending {
        Quad2D quad;  // placed in the atlas where it went
        Rect drawn;   // its part inside its clip
        float radius;
        std::size_t flatFirst, flatCount;  // its flat parts in `flats_`: a plain quad's, inside its rounded edges
    };
    // A part of a quad to draw, in drawing order; `flat`: a plain colour all over.
    struct Piece {
        std::size_t quad;
        Rect rect;
        Color color;
        bool flat;
    };
    // Adds a flat part of a plain quad, as one layer with the flat layer under it where they meet.
    void LayFlat(std::size_t quad, const Rect& part);
    // Cuts `o` out of `rects`.
    void Subtract(std::vector<Rect>& rects, const Rect& o);
    void Emit(const Pending& p, const Rect& piece, Color color);

    RenderFrame& frame_;
    OverlayAtlas* atlas_;
    std::vector<Pending> pending_;
    std::vector<Rect> flats_, occluders_, pieces_, visible_, scratch_;
    std::list<Piece> out_;
    std::vector<std::list<Piece>::iterator> layers_;  // flat pieces in `out_` large enough to lay over, in order
};

}  // namespace engine
