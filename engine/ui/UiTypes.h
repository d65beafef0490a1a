// Small value types shared by the UI toolkit: axis-aligned rectangles and the nine-way
// alignment of labels. Rectangles are in pixels or reference units from the bottom-left.
#pragma once

#include "engine/text/Text.h"  // TextAnchor

#include <algorithm>

#include "engine/math/Vector.h"

namespace engine {

struct UiBounds {
    Vector2 min;
    Vector2 max;

    Vector2 Size() const { return max - min; }
    Vector2 Center() const { return (min + max) * 0.5f; }
    bool Empty() const { return !(max.x > min.x && max.y > min.y); }
    // Half-open: a point on the right or top edge belongs to the neighbour.
    bool Contains(Vector2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
    bool Overlaps(const UiBounds& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
    static UiBounds Intersect(const UiBounds& a, const UiBounds& b) {
        return {{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)},
                {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
    }
};


}  // namespace engine
