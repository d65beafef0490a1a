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
    if (layer_) {
        layerQuads_.push_back({quad, quad.texture ? quad.texture->Id() : 0, quad.texture ? quad.texture->Version() : 0});
        return;
    }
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
    if (atlas_) atlas_->Place(p.quad, screen_);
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
    if (insides_ && insidesArea_ >= worthPixels) {
        for (std::size_t i = insides_->size(); i >= 6; i -= 6)  // the last quad's first
            for (std::size_t k = i - 6; k < i; ++k) {
                occluders.push_back((*insides_)[k]);
                occluders.back().depth = depth(occluders.back().depth);
            }
        auto& batches = frame_.overlayLayerOccluderBatches;
        for (std::size_t i = pictures_.size(); i-- > 0;) {  // the last part's first
            if (batches.empty() || batches.back().texture != pictures_[i])
                batches.push_back({pictures_[i], static_cast<std::uint32_t>(frame_.overlayLayerOccluders.size()), 0, true});
            for (std::size_t k = i * 6; k < i * 6 + 6; ++k) {
                frame_.overlayLayerOccluders.push_back(pictureInsides_[k]);
                frame_.overlayLayerOccluders.back().depth = depth(pictureInsides_[k].depth);
            }
            batches.back().vertexCount += 6;
        }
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
        if (p.opaque)
            if (Rect r = OnBlocks(p.drawn); !Empty(r)) occluders_.push_back(r);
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
    pictureInsides_.clear();
    pictures_.clear();
    return coversScreen_;
}

namespace {

bool SameQuad(const Quad2D& a, const Quad2D& b) {
    auto same = [](Vector2 u, Vector2 v) { return u.x == v.x && u.y == v.y; };
    return same(a.min, b.min) && same(a.max, b.max) && a.color == b.color && a.texture == b.texture &&
           same(a.uvMin, b.uvMin) && same(a.uvMax, b.uvMax) && a.cornerRadius == b.cornerRadius &&
           same(a.clipMin, b.clipMin) && same(a.clipMax, b.clipMax);
}

bool SameQuads(const std::vector<OverlayCache::Seen>& a, const std::vector<OverlayCache::Seen>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameQuad(a[i].quad, b[i].quad) || a[i].textureId != b[i].textureId ||
            a[i].textureVersion != b[i].textureVersion)
            return false;
    return true;
}

}  // namespace

void OverlayCollector::BeginLayer(OverlayCache& cache, Vector2 areaMin, Vector2 areaMax) {
    if (layerDepth_++ > 0 || frameNumber_ == 0) return;  // inside another, or no layers kept
    layer_ = &cache;
    layerArea_ = {std::floor(areaMin.x), std::floor(areaMin.y), std::ceil(areaMax.x), std::ceil(areaMax.y)};
    layerQuads_.clear();
}

void OverlayCollector::EndLayer() {
    if (layerDepth_ > 0 && --layerDepth_ > 0) return;  // the end of one inside another
    if (!layer_) return;
    OverlayCache& cache = *layer_;
    layer_ = nullptr;
    const Rect& a = layerArea_;
    const int width = static_cast<int>(a.x1 - a.x0), height = static_cast<int>(a.y1 - a.y0);
    const bool steady = cache.lastFrame + 1 == frameNumber_ && SameQuads(cache.last, layerQuads_);
    // Changed since the last frame in a small part only (the last windows of a grid popping in):
    // worth a picture to show around the part that goes on changing.
    Rect unused;
    const bool settling =
        !steady && cache.lastFrame + 1 == frameNumber_ && SmallChange(cache.last, layerQuads_, width, height, unused);
    cache.last.swap(layerQuads_);
    cache.lastFrame = frameNumber_;
    const bool usable = width > 0 && height > 0 && width <= kMostLayerPixels && height <= kMostLayerPixels;
    const bool held = usable && cache.picture && cache.heldFrame + kHeldFrames >= frameNumber_ &&
                      cache.picture->Width() == width && cache.picture->Height() == height &&
                      SameQuads(cache.held, cache.last);
    if (!held && !(usable && steady)) {
        // Changing: drawn as it comes, or only where it changed when that is a small part of it
        // (a button pressed in a grid kept drawn): the picture shows the rest.
        const bool kept = usable && cache.picture && cache.heldFrame + kHeldFrames >= frameNumber_ &&
                          cache.picture->Width() == width && cache.picture->Height() == height &&
                          cache.heldOrigin.x == a.x0 && cache.heldOrigin.y == a.y0;
        if (kept && ShowAroundChanges(cache, width, height)) {
            cache.heldFrame = frameNumber_;
            return;
        }
        if (!(usable && settling)) {
            for (const OverlayCache::Seen& seen : cache.last) DrawQuad(seen.quad);
            return;
        }
    }
    if (!held) {
        // Stood still since the last frame: drawn again into the picture, in its own pixels, and
        // the picture's parts found: opaque where an untextured quad at full alpha lies (the
        // insides the collector finds for its occluders), and the rest of what the quads drew.
        if (!cache.picture || cache.picture->Width() != width || cache.picture->Height() != height)
            cache.picture = Texture::Target(width, height, "overlay layer");
        RenderFrame part;
        std::vector<OverlayVertex> insides;
        OverlayCollector collector(part, atlas_, true, {static_cast<float>(width), static_cast<float>(height)}, &insides);
        const Vector2 shift{-a.x0, -a.y0};
        for (const OverlayCache::Seen& seen : cache.last) {
            Quad2D q = seen.quad;
            q.min = q.min + shift;
            q.max = q.max + shift;
            q.clipMin = q.clipMin + shift;
            q.clipMax = q.clipMax + shift;
            collector.DrawQuad(q);
        }
        collector.Finish();
        auto rectAt = [](const std::vector<OverlayVertex>& v, std::size_t i) {
            return Rect{v[i].position[0], v[i].position[1], v[i + 2].position[0], v[i + 2].position[1]};
        };
        cache.opaque.clear();
        cache.blended.clear();
        std::vector<Rect> opaque, shown, cut;
        // Each pixel in one part, the parts on the screen's blocks (a part cut off their lines
        // costs the rasteriser the whole blocks along its edges): the insides (which overlap,
        // three to a rounded quad) on whole blocks, less those before them; then what else was
        // drawn, out to whole blocks (the picture is clear beyond what was drawn, and a clear
        // texel shown changes nothing), less the parts before it. Parts side by side are joined.
        auto onBlocks = [&](Rect r, bool out) {
            auto at = [&](float v, float origin, bool up) {
                return (up ? std::ceil((v + origin) / kBlock) : std::floor((v + origin) / kBlock)) * kBlock - origin;
            };
            r = {at(r.x0, a.x0, !out), at(r.y0, a.y0, !out), at(r.x1, a.x0, out), at(r.y1, a.y0, out)};
            return Rect{std::max(r.x0, 0.0f), std::max(r.y0, 0.0f), std::min(r.x1, static_cast<float>(width)),
                        std::min(r.y1, static_cast<float>(height))};
        };
        for (std::size_t i = 0; i + 5 < part.overlayOccluders.size(); i += 6) {
            const Rect r = onBlocks(rectAt(part.overlayOccluders, i), false);
            if (r.x1 - r.x0 < kThinnest || r.y1 - r.y0 < kThinnest) continue;
            cut.assign(1, r);
            for (std::size_t k = 0; k < opaque.size() && !cut.empty(); ++k) Subtract(cut, opaque[k]);
            opaque.insert(opaque.end(), cut.begin(), cut.end());
        }
        Join(opaque);
        for (const Rect& r : opaque) cache.opaque.push_back({r.x0, r.y0, r.x1, r.y1});
        for (std::size_t i = 0; i + 5 < part.overlayVertices.size(); i += 6) {
            cut.assign(1, onBlocks(rectAt(part.overlayVertices, i), true));
            for (const Rect& o : opaque) Subtract(cut, o);
            for (std::size_t k = 0; k < shown.size() && !cut.empty(); ++k) Subtract(cut, shown[k]);
            shown.insert(shown.end(), cut.begin(), cut.end());
        }
        Join(shown);
        for (const Rect& r : shown) cache.blended.push_back({r.x0, r.y0, r.x1, r.y1});
        frame_.overlayLayerDraws.push_back(
            {cache.picture.get(), std::move(part.overlayVertices), std::move(part.overlayBatches)});
        cache.held = cache.last;
        cache.heldOrigin = {a.x0, a.y0};
        ++cache.redraws;
    }
    cache.heldFrame = frameNumber_;
    ShowPicture(cache, {a.x0, a.y0});
}

void OverlayCollector::Join(std::vector<Rect>& rects) {
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t k = i + 1; k < rects.size(); ++k) {
                Rect& r = rects[i];
                const Rect& o = rects[k];
                const bool column = r.x0 == o.x0 && r.x1 == o.x1 && (r.y1 == o.y0 || o.y1 == r.y0);
                const bool row = r.y0 == o.y0 && r.y1 == o.y1 && (r.x1 == o.x0 || o.x1 == r.x0);
                if (!column && !row) continue;
                r = {std::min(r.x0, o.x0), std::min(r.y0, o.y0), std::max(r.x1, o.x1), std::max(r.y1, o.y1)};
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(k));
                joined = true;
                --k;
            }
    }
}

namespace {

// The pixels a quad draws: its rectangle inside its clip's whole pixels, out to whole pixels.
template <class Rect>
Rect Footprint(const Quad2D& q) {
    Rect r{std::floor(q.min.x), std::floor(q.min.y), std::ceil(q.max.x), std::ceil(q.max.y)};
    if (q.clipMax.x >= q.clipMin.x && q.clipMax.y >= q.clipMin.y) {
        r.x0 = std::max(r.x0, std::floor(q.clipMin.x));
        r.y0 = std::max(r.y0, std::floor(q.clipMin.y));
        r.x1 = std::min(r.x1, std::ceil(q.clipMax.x));
        r.y1 = std::min(r.y1, std::ceil(q.clipMax.y));
    }
    return r;
}

}  // namespace

bool OverlayCollector::SmallChange(const std::vector<OverlayCache::Seen>& was,
                                   const std::vector<OverlayCache::Seen>& now, int width, int height,
                                   Rect& hole) const {
    // Only the same quads in the same order, some of them moved or changed: outside their old
    // and new places the two draw the same.
    if (was.size() != now.size()) return false;
    const Rect& a = layerArea_;
    hole = {a.x1, a.y1, a.x0, a.y0};
    auto add = [&](const Rect& r) {
        if (Empty(r)) return;
        hole = {std::min(hole.x0, r.x0), std::min(hole.y0, r.y0), std::max(hole.x1, r.x1), std::max(hole.y1, r.y1)};
    };
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (SameQuad(was[i].quad, now[i].quad) && was[i].textureId == now[i].textureId &&
            was[i].textureVersion == now[i].textureVersion)
            continue;
        add(Footprint<Rect>(was[i].quad));
        add(Footprint<Rect>(now[i].quad));
    }
    if (Empty(hole)) return false;
    // Out to the rasteriser's blocks, and a pixel more all round for the filtering at the edges
    // of the picture's parts; within the layer.
    hole = {std::max(a.x0, std::floor((hole.x0 - 1) / kBlock) * kBlock),
            std::max(a.y0, std::floor((hole.y0 - 1) / kBlock) * kBlock),
            std::min(a.x1, std::ceil((hole.x1 + 1) / kBlock) * kBlock),
            std::min(a.y1, std::ceil((hole.y1 + 1) / kBlock) * kBlock)};
    // A change over a quarter of the layer is not small: the parts around it would save little.
    return 4 * (hole.x1 - hole.x0) * (hole.y1 - hole.y0) <= static_cast<float>(width) * static_cast<float>(height);
}

bool OverlayCollector::ShowAroundChanges(const OverlayCache& cache, int width, int height) {
    Rect hole;
    if (!SmallChange(cache.held, cache.last, width, height, hole)) return false;
    const Rect& a = layerArea_;
    ShowPicture(cache, {a.x0, a.y0}, &hole);
    // In the hole, every quad that reaches it, cut to it.
    for (const OverlayCache::Seen& seen : cache.last) {
        Quad2D q = seen.quad;
        const Rect f = Footprint<Rect>(q);
        const Rect cut{std::max(f.x0, hole.x0), std::max(f.y0, hole.y0), std::min(f.x1, hole.x1), std::min(f.y1, hole.y1)};
        if (Empty(cut)) continue;
        q.clipMin = {cut.x0, cut.y0};
        q.clipMax = {cut.x1, cut.y1};
        DrawQuad(q);
    }
    return true;
}

void OverlayCollector::ShowPicture(const OverlayCache& cache, Vector2 origin, const Rect* hole) {
    const Texture* picture = cache.picture.get();
    const float w = static_cast<float>(picture->Width()), h = static_cast<float>(picture->Height());
    auto show = [&](const OverlayCache::Part& part, bool opaque) {
        Quad2D q;
        q.min = {origin.x + part.x0, origin.y + part.y0};
        q.max = {origin.x + part.x1, origin.y + part.y1};
        q.texture = picture;
        q.uvMin = {part.x0 / w, part.y0 / h};
        q.uvMax = {part.x1 / w, part.y1 / h};
        Pending p{q, {q.min.x, q.min.y, q.max.x, q.max.y}, 0, flats_.size(), 0};
        p.picture = true;
        p.opaque = opaque;
        if (opaque && occluders_on_) {
            const float number = static_cast<float>(pending_.size());
            insidesArea_ += (q.max.x - q.min.x) * (q.max.y - q.min.y);
            coversScreen_ = coversScreen_ || (q.min.x <= 0 && q.min.y <= 0 && q.max.x >= screen_.x && q.max.y >= screen_.y);
            for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}) {
                OverlayVertex v{};
                v.position[0] = x ? q.max.x : q.min.x;
                v.position[1] = y ? q.max.y : q.min.y;
                v.uv[0] = x ? q.uvMax.x : q.uvMin.x;
                v.uv[1] = y ? q.uvMax.y : q.uvMin.y;
                v.color[0] = v.color[1] = v.color[2] = v.color[3] = 1;
                v.depth = number;
                pictureInsides_.push_back(v);
            }
            pictures_.push_back(picture);
        }
        pending_.push_back(p);
    };
    if (!hole) {
        for (const OverlayCache::Part& part : cache.opaque) show(part, true);
        for (const OverlayCache::Part& part : cache.blended) show(part, false);
        return;
    }
    // Each part less the hole (in the picture's own pixels).
    const Rect cut{hole->x0 - origin.x, hole->y0 - origin.y, hole->x1 - origin.x, hole->y1 - origin.y};
    std::vector<Rect> left;
    for (bool opaque : {true, false})
        for (const OverlayCache::Part& part : opaque ? cache.opaque : cache.blended) {
            left.assign(1, Rect{part.x0, part.y0, part.x1, part.y1});
            Subtract(left, cut);
            for (const Rect& r : left) show({r.x0, r.y0, r.x1, r.y1}, opaque);
        }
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
    if (batches.empty() || batches.back().texture != q.texture || batches.back().premultiplied != p.picture) {
        OverlayBatch b;
        b.texture = q.texture;
        b.premultiplied = p.picture;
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
