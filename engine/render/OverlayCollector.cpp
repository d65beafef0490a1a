#include "engine/render/OverlayCollector.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Parts of `r` outside `o`, added to `out`: at most four, none overlapping.
template <class Rect>
void AddOutside(const Rect& r, const Rect& o, std::vector<Rect>& out) {
    if (r.x1 <= o.x0 || r.x0 >= o.x1 || r.y1 <= o.y0 || r.y0 >= o.y1) {
        out.push_back(r);
        return;
    }
    if (o.y0 > r.y0) out.push_back({r.x0, r.y0, r.x1, o.y0});
    if (o.y1 < r.y1) out.push_back({r.x0, o.y1, r.x1, r.y1});
    const float y0 = std::max(r.y0, o.y0), y1 = std::min(r.y1, o.y1);
    if (o.x0 > r.x0) out.push_back({r.x0, y0, o.x0, y1});
    if (o.x1 < r.x1) out.push_back({o.x1, y0, r.x1, y1});
}

// The part of `r` on whole blocks of kBlock pixels, or nothing when that is thin: the software
// rasteriser shades in small blocks, so a cut off the blocks' lines costs a partly used block on
// either side of it, and a thin piece costs about as much as a block-wide one.
constexpr float kBlock = 4, kThinnest = 16;
template <class Rect>
Rect OnBlocks(const Rect& r) {
    Rect a{std::ceil(r.x0 / kBlock) * kBlock, std::ceil(r.y0 / kBlock) * kBlock, std::floor(r.x1 / kBlock) * kBlock,
           std::floor(r.y1 / kBlock) * kBlock};
    if (a.x1 - a.x0 < kThinnest || a.y1 - a.y0 < kThinnest) a.x1 = a.x0;
    return a;
}
template <class Rect>
bool Empty(const Rect& r) {
    return r.x0 >= r.x1 || r.y0 >= r.y1;
}

}  // namespace

void OverlayCollector::DrawQuad(const Quad2D& quad) {
    if (quad.max.x <= quad.min.x || quad.max.y <= quad.min.y || quad.color.a <= 0) return;
    Rect drawn{quad.min.x, quad.min.y, quad.max.x, quad.max.y};
    if (quad.clipMax.x >= quad.clipMin.x && quad.clipMax.y >= quad.clipMin.y) {
        drawn.x0 = std::max(drawn.x0, std::floor(quad.clipMin.x));
        drawn.y0 = std::max(drawn.y0, std::floor(quad.clipMin.y));
        drawn.x1 = std::min(drawn.x1, std::ceil(quad.clipMax.x));
        drawn.y1 = std::min(drawn.y1, std::ceil(quad.clipMax.y));
        if (drawn.x1 <= drawn.x0 || drawn.y1 <= drawn.y0) return;  // wholly outside its clip
    }
    Pending p{quad, drawn, 0, 0, 0};
    if (atlas_) atlas_->Place(p.quad);
    const float hx = (quad.max.x - quad.min.x) * 0.5f, hy = (quad.max.y - quad.min.y) * 0.5f;
    p.radius = std::clamp(quad.cornerRadius, 0.0f, std::min(hx, hy));
    // A plain quad is one flat colour inside its rounded corners and their pixel of soft edge.
    p.flatFirst = flats_.size();
    if (!quad.texture) {
        // Only the flat parts worth cutting around count (drawing more of a quad than needed
        // is always right).
        auto flat = [&](Rect r) {
            r = OnBlocks(Rect{std::max(r.x0, drawn.x0), std::max(r.y0, drawn.y0), std::min(r.x1, drawn.x1),
                              std::min(r.y1, drawn.y1)});
            if (!Empty(r)) flats_.push_back(r);
        };
        if (p.radius <= 0) {
            flat({quad.min.x, quad.min.y, quad.max.x, quad.max.y});
        } else {
            // Three bands that do not overlap, whatever the quad's height: the middle one between
            // the corners, the ones below and above between the corners' sides.
            const float in = p.radius + 1, edge = 1, inY = std::min(in, hy);
            flat({quad.min.x + edge, quad.min.y + inY, quad.max.x - edge, quad.max.y - inY});
            flat({quad.min.x + in, quad.min.y + edge, quad.max.x - in, quad.min.y + inY});
            flat({quad.min.x + in, quad.max.y - inY, quad.max.x - in, quad.max.y - edge});
        }
    }
    p.flatCount = flats_.size() - p.flatFirst;
    if (occluders_on_ && !quad.texture && quad.color.a >= 1)
        AddInsides(quad, p.radius, drawn, static_cast<float>(pending_.size()));
    pending_.push_back(p);
}

void OverlayCollector::AddInsides(const Quad2D& q, float radius, const Rect& drawn, float number) {
    const float across = radius > 0 ? std::max(radius, 1.0f) : 0, along = radius > 0 ? 1.0f : 0;
    const float diagonal = radius * (1 - std::sqrt(0.5f)) + along;
    auto add = [&](float x0, float y0, float x1, float y1) {
        x0 = std::max(x0, drawn.x0);  // within its clip
        y0 = std::max(y0, drawn.y0);
        x1 = std::min(x1, drawn.x1);
        y1 = std::min(y1, drawn.y1);
        if (x1 <= x0 || y1 <= y0) return;
        insidesArea_ += (x1 - x0) * (y1 - y0);
        coversScreen_ = coversScreen_ || (x0 <= 0 && y0 <= 0 && x1 >= screen_.x && y1 >= screen_.y);
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}}) {
            OverlayVertex v{};
            v.position[0] = x;
            v.position[1] = y;
            v.color[0] = q.color.r;
            v.color[1] = q.color.g;
            v.color[2] = q.color.b;
            v.color[3] = q.color.a;
            v.depth = number;
            insides_->push_back(v);
        }
    };
    add(q.min.x + across, q.min.y + along, q.max.x - across, q.max.y - along);
    if (radius <= 0) return;
    add(q.min.x + along, q.min.y + across, q.max.x - along, q.max.y - across);
    add(q.min.x + diagonal, q.min.y + diagonal, q.max.x - diagonal, q.max.y - diagonal);
}

bool OverlayCollector::Finish(float worthPixels) {
    // A quad's number in the drawing order becomes its depth: 0 for the last, in front.
    const float count = static_cast<float>(std::max<std::size_t>(pending_.size(), 1));
    auto depth = [count](float number) { return (count - 1 - number) / count; };
    auto& occluders = frame_.overlayOccluders;
    occluders.clear();
    if (insides_ && insidesArea_ >= worthPixels)
        for (std::size_t i = insides_->size(); i >= 6; i -= 6)  // the last quad's first
            for (std::size_t k = i - 6; k < i; ++k) {
                occluders.push_back((*insides_)[k]);
                occluders.back().depth = depth(occluders.back().depth);
            }
    // From the last quad back: each keeps what no later opaque quad covers (a plain quad at full
    // opacity replaces every pixel of its flat part).
    const std::size_t n = pending_.size();
    std::vector<std::pair<std::size_t, std::size_t>> ranges(n);
    pieces_.clear();
    occluders_.clear();
    for (std::size_t i = n; i-- > 0;) {
        const Pending& p = pending_[i];
        std::vector<Rect>& visible = visible_;
        visible.assign(1, p.drawn);
        for (std::size_t k = 0; k < occluders_.size() && !visible.empty(); ++k) Subtract(visible, occluders_[k]);
        ranges[i] = {pieces_.size(), pieces_.size() + visible.size()};
        pieces_.insert(pieces_.end(), visible.begin(), visible.end());
        if (atlas_ && p.quad.color.a >= 1)
            occluders_.insert(occluders_.end(), flats_.begin() + static_cast<std::ptrdiff_t>(p.flatFirst),
                              flats_.begin() + static_cast<std::ptrdiff_t>(p.flatFirst + p.flatCount));
    }
    // Then in drawing order, a flat part of a plain quad laid straight over the flat part of
    // another (nothing drawn between them there) becomes one layer of their blended colour: the
    // pixel is shaded once where it was shaded twice, the same to the rounding of a blend.
    out_.clear();
    layers_.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const Pending& p = pending_[i];
        for (std::size_t k = ranges[i].first; k < ranges[i].second; ++k) {
            if (p.flatCount == 0) {
                out_.push_back({i, pieces_[k], p.quad.color, false});
                continue;
            }
            // The piece's flat parts, and the rest (its rounded edges) as it is.
            std::vector<Rect> rest{pieces_[k]};
            for (std::size_t f = 0; f < p.flatCount; ++f) {
                const Rect& band = flats_[p.flatFirst + f];
                const Rect part{std::max(band.x0, pieces_[k].x0), std::max(band.y0, pieces_[k].y0),
                                std::min(band.x1, pieces_[k].x1), std::min(band.y1, pieces_[k].y1)};
                if (part.x0 >= part.x1 || part.y0 >= part.y1) continue;
                Subtract(rest, part);
                LayFlat(i, part);
            }
            for (const Rect& r : rest) out_.push_back({i, r, p.quad.color, false});
        }
    }
    // Last, the order: a quad is drawn after every earlier one it overlaps, and no other order
    // shows. So each quad goes into the first run (of one texture) after all of those it overlaps,
    // the same run as one of its texture, and the runs are drawn in turn: a screen whose pictures
    // keep their own textures still draws in a few calls rather than a call for each change.
    std::vector<int> run(n, 0);
    std::vector<bool> shown(n, false);
    for (const Piece& piece : out_) shown[piece.quad] = true;
    for (std::size_t i = 0; i < n && atlas_; ++i) {
        if (!shown[i]) continue;
        const Pending& p = pending_[i];
        int after = 0;
        for (std::size_t j = 0; j < i; ++j) {
            const Pending& o = pending_[j];
            if (!shown[j] || o.drawn.x1 <= p.drawn.x0 || o.drawn.x0 >= p.drawn.x1 || o.drawn.y1 <= p.drawn.y0 ||
                o.drawn.y0 >= p.drawn.y1)
                continue;
            after = std::max(after, run[j] + (o.quad.texture == p.quad.texture ? 0 : 1));
        }
        run[i] = after;
    }
    // Within a run, quads of different textures do not overlap: each texture's go together, in order.
    std::vector<const Piece*> order;
    order.reserve(out_.size());
    for (const Piece& piece : out_) order.push_back(&piece);
    if (atlas_)
        std::stable_sort(order.begin(), order.end(), [&](const Piece* a, const Piece* b) {
            const int ra = run[a->quad], rb = run[b->quad];
            if (ra != rb) return ra < rb;
            return pending_[a->quad].quad.texture < pending_[b->quad].quad.texture;
        });
    for (const Piece* piece : order)
        Emit(pending_[piece->quad], piece->rect, piece->color, depth(static_cast<float>(piece->quad)));
    pending_.clear();
    flats_.clear();
    return coversScreen_;
}

void OverlayCollector::LayFlat(std::size_t quad, const Rect& part) {
    constexpr float kLayer = 32 * 32;  // smaller parts are not worth the search
    const Color color = pending_[quad].quad.color;
    auto area = [](const Rect& r) { return (r.x1 - r.x0) * (r.y1 - r.y0); };
    if (!atlas_ || area(part) < kLayer) {
        out_.push_back({quad, part, color, true});
        return;
    }
    // The latest flat layer under the part.
    for (std::size_t l = layers_.size(); l-- > 0;) {
        const auto under = layers_[l];
        const Rect& u = under->rect;
        const Rect meet{std::max(u.x0, part.x0), std::max(u.y0, part.y0), std::min(u.x1, part.x1), std::min(u.y1, part.y1)};
        if (meet.x0 >= meet.x1 || meet.y0 >= meet.y1) continue;
        // Where nothing drawn since lies between them.
        std::vector<Rect> shared{meet};
        for (auto it = std::next(under); it != out_.end() && !shared.empty(); ++it) Subtract(shared, it->rect);
        std::size_t kept = 0;
        for (const Rect& r : shared)
            if (Rect a = OnBlocks(r); !Empty(a)) shared[kept++] = a;
        shared.resize(kept);
        if (shared.empty()) break;
        // Two layers of colour over what lies beneath, as one (alpha blending of straight colour).
        const Color a = under->color, b = color;
        const float alpha = b.a + a.a * (1 - b.a);
        const Color both{(b.r * b.a + a.r * a.a * (1 - b.a)) / alpha, (b.g * b.a + a.g * a.a * (1 - b.a)) / alpha,
                         (b.b * b.a + a.b * a.a * (1 - b.a)) / alpha, alpha};
        const Piece below = *under;
        std::vector<Rect> left{below.rect};
        for (const Rect& r : shared) Subtract(left, r);
        std::vector<std::list<Piece>::iterator> replaced;
        for (const Rect& r : left) replaced.push_back(out_.insert(under, {below.quad, r, below.color, true}));
        for (const Rect& r : shared) replaced.push_back(out_.insert(under, {below.quad, r, both, true}));
        out_.erase(under);
        layers_.erase(layers_.begin() + static_cast<std::ptrdiff_t>(l));
        layers_.insert(layers_.begin() + static_cast<std::ptrdiff_t>(l), replaced.begin(), replaced.end());
        std::vector<Rect> above{part};
        for (const Rect& r : shared) Subtract(above, r);
        for (const Rect& r : above) {
            out_.push_back({quad, r, color, true});
            if (area(r) >= kLayer) layers_.push_back(std::prev(out_.end()));
        }
        return;
    }
    out_.push_back({quad, part, color, true});
    layers_.push_back(std::prev(out_.end()));
}

void OverlayCollector::Subtract(std::vector<Rect>& rects, const Rect& o) {
    scratch_.clear();
    for (const Rect& r : rects) AddOutside(r, o, scratch_);
    rects.swap(scratch_);
}

void OverlayCollector::Emit(const Pending& p, const Rect& piece, Color color, float depth) {
    const Quad2D& q = p.quad;
    auto& batches = frame_.overlayBatches;
    if (batches.empty() || batches.back().texture != q.texture) {
        OverlayBatch b;
        b.texture = q.texture;
        b.firstVertex = static_cast<std::uint32_t>(frame_.overlayVertices.size());
        batches.push_back(b);
    }
    const float w = q.max.x - q.min.x, h = q.max.y - q.min.y;
    const float hx = w * 0.5f, hy = h * 0.5f;
    // At the quad's own edges the fractions are exactly 0 and 1, so an uncut quad keeps its
    // very uvs. The rounded corners are measured from the whole quad's centre, so a cut part
    // keeps the corners where they were.
    auto along = [](float a, float b, float t) { return t <= 0 ? a : t >= 1 ? b : a + (b - a) * t; };
    auto corner = [&](float x, float y) {
        const float tx = (x - q.min.x) / w, ty = (y - q.min.y) / h;
        OverlayVertex v{};
        v.position[0] = x;
        v.position[1] = y;
        v.uv[0] = along(q.uvMin.x, q.uvMax.x, tx);
        v.uv[1] = along(q.uvMin.y, q.uvMax.y, ty);
        v.color[0] = color.r;
        v.color[1] = color.g;
        v.color[2] = color.b;
        v.color[3] = color.a;
        v.centre[0] = q.min.x + hx;
        v.centre[1] = q.min.y + hy;
        v.halfSize[0] = hx;
        v.halfSize[1] = hy;
        v.radius = p.radius;
        v.depth = depth;
        frame_.overlayVertices.push_back(v);
    };
    corner(piece.x0, piece.y0);
    corner(piece.x1, piece.y0);
    corner(piece.x1, piece.y1);
    corner(piece.x0, piece.y0);
    corner(piece.x1, piece.y1);
    corner(piece.x0, piece.y1);
    batches.back().vertexCount += 6;
}

}  // namespace engine
