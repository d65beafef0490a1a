// Fewer draw calls for the world: the frame's items that look the same (one texture, one
// blending, one queue, in the picture or over the whole screen) become one item over
// the frame's dynamic geometry, their vertices moved into world space and their colours baked
// into the vertex colours, so the picture stays as it was. Opaque items merge freely (the depth
// test decides what shows); a group keeps the place of its first member, the nearest one when
// they come front to back. A blended item joins an earlier group of its look only when nothing
// drawn in between overlaps it on the screen, so back-to-front order holds wherever it shows.
// The scene's objects are untouched: this works on the frame the renderer has collected.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

class WorldBatcher {
public:
    // Rewrites frame.items (in drawing order, as the renderer sorted them) into the batched
    // list, adding the merged groups' geometry to frame.dynamicVertices and dynamicIndices.
    // A look drawn by one item only is left as it was.
    void Batch(RenderFrame& frame);

private:
    // Where an item may land, in the picture's normalised coordinates (-1..1 inside it).
    struct Rect {
        float x0, y0, x1, y1;
        bool Overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };
    // Drawn in the picture only, over the whole screen, or either way for what lies wholly
    // inside the picture (it lands on the same pixels both ways).
    enum class Reach { Picture, Whole, Either };
    // Lit and unlit items share a look: an unlit one's vertices get no normal, which the world
    // program draws unlit.
    struct Look {
        const Texture* texture;
        Blending blend;
        int queue;  // opaque items only: blended ones keep their order by their place on the screen
        bool operator==(const Look&) const = default;
    };
    struct Group {
        Look look;
        Reach reach;
        bool lit;  // some member is
        std::uint32_t head, tail, count;  // members: items chained through next_
    };
    bool Covers(const Group& group, const Rect& rect) const;
    Rect RectOf(const RenderFrame& frame, const DrawItem& item) const;
    void Emit(RenderFrame& frame, const Group& group);

    std::vector<DrawItem> out_;
    std::vector<Group> groups_;
    std::vector<std::uint32_t> next_;
    std::vector<Rect> rects_;
};

}  // namespace engine
