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
// Each quad also gets a depth from its place in the drawing order, and the opaque insides of its
// plain quads at full alpha become occluders, drawn first to hide the world under them.
// A layer (BeginLayer .. EndLayer) whose quads stood still since the last frame is shown from its
// kept picture (OverlayCache), drawn again first when they changed; where the picture is opaque it
// hides and cuts what lies under it as the occluders do. While a small part of the layer changes,
// the picture is shown around it and that part drawn as it comes.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "engine/render/Overlay2D.h"
#include "engine/render/OverlayAtlas.h"
#include "engine/render/OverlayCache.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class OverlayCollector final : public Overlay2D {
public:
    // `atlas` null: every quad keeps its own texture and is drawn as it comes, whole but for its
    // clip (as for comparisons). `occluders`: whether opaque insides are collected; `insides` is
    // room kept from frame to frame, so that a steady frame does not allocate.
    // `frameNumber`: the renderer's count of frames, one more each frame, for the layers' kept
    // pictures; 0 draws every layer's quads as they come.
    OverlayCollector(RenderFrame& frame, OverlayAtlas* atlas, bool occluders = false, Vector2 screen = {},
                     std::vector<OverlayVertex>* insides = nullptr, std::uint64_t frameNumber = 0)
        : frame_(frame), atlas_(atlas), occluders_on_(occluders && insides), screen_(screen), insides_(insides),
          frameNumber_(frameNumber) {
        if (insides_) insides_->clear();
    }

    void DrawQuad(const Quad2D& quad) override;
    void BeginLayer(OverlayCache& cache, Vector2 areaMin, Vector2 areaMax) override;
    void EndLayer() override;
    // A kept picture not shown for this many frames is taken as gone (the backend lets go of
    // what it has not drawn for a while) and is drawn again before it is shown.
    static constexpr std::uint64_t kHeldFrames = 120;
    // The largest kept picture, pixels a side: a larger layer is drawn as it comes.
    static constexpr int kMostLayerPixels = 4096;
    // Puts the quads drawn so far into the frame's overlay vertices and batches, and their
    // insides into its occluders, front to back, unless they hide less than `worthPixels` (their
    // pass costs a draw call). True when one of them covers the whole screen: nothing of the
    // world shows.
    bool Finish(float worthPixels = 0);

private:
    struct Rect {
        float x0, y0, x1, y1;  // pixels, x0 < x1 and y0 < y1
    };
    struct Pending {
        Quad2D quad;  // placed in the atlas where it went
        Rect drawn;   // its part inside its clip
        float radius;
        std::size_t flatFirst, flatCount;  // its flat parts in `flats_`: a plain quad's, inside its rounded edges
        bool picture = false;  // a part of a layer's kept picture (premultiplied)
        bool opaque = false;   // and an opaque one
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
    // Joins rectangles side by side that make one (the same span along their shared edge).
    static void Join(std::vector<Rect>& rects);
    void Emit(const Pending& p, const Rect& piece, Color color, float depth);
    // The part of an untextured quad at full alpha that the overlay's shader draws at full alpha:
    // all of a square-cornered quad; of a rounded one, a pixel in from its soft edge, the cross
    // between its corners and the square that reaches the corners' arcs at 45 degrees (most of a
    // round button). Drawn with square corners, so nothing in it is blended.
    void AddInsides(const Quad2D& q, float radius, const Rect& drawn, float number);
    // Shows the parts of the layer's kept picture, whose bottom-left corner lies at `origin`,
    // less `hole` (the screen's pixels) when there is one.
    void ShowPicture(const OverlayCache& cache, Vector2 origin, const Rect* hole = nullptr);
    // A layer whose quads changed in a small part of it since its picture was drawn: the picture
    // shown but there, and there the quads drawn as they come. False when the change is not so
    // (quads added or gone, or a change over much of the layer).
    bool ShowAroundChanges(const OverlayCache& cache, int width, int height);
    // Whether `now` differs from `was` in a small part of the layer (`width` x `height` pixels)
    // only, and if so the whole pixels, on the rasteriser's blocks, of the quads' old and new
    // places there: `hole`.
    bool SmallChange(const std::vector<OverlayCache::Seen>& was, const std::vector<OverlayCache::Seen>& now,
                     int width, int height, Rect& hole) const;

    RenderFrame& frame_;
    OverlayAtlas* atlas_;
    std::vector<Pending> pending_;
    std::vector<Rect> flats_, occluders_, pieces_, visible_, scratch_;
    std::list<Piece> out_;
    std::vector<std::list<Piece>::iterator> layers_;  // flat pieces in `out_` large enough to lay over, in order
    bool occluders_on_;
    Vector2 screen_;
    std::vector<OverlayVertex>* insides_;  // in the quads' order, their numbers for depths
    float insidesArea_ = 0;                 // pixels, overlaps counted twice
    bool coversScreen_ = false;
    std::uint64_t frameNumber_;
    OverlayCache* layer_ = nullptr;  // the layer being drawn, if any
    int layerDepth_ = 0;             // layers begun and not ended, the outer one included
    Rect layerArea_{};
    std::vector<OverlayCache::Seen> layerQuads_;
    // The opaque parts of kept pictures shown, six vertices each, in order, with their pictures.
    std::vector<OverlayVertex> pictureInsides_;
    std::vector<const Texture*> pictures_;
};

}  // namespace engine
