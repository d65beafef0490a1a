#include "engine/render/WorldBatcher.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace {

constexpr float kFar = std::numeric_limits<float>::max();
constexpr std::uint32_t kEnd = ~0u;

// The item's colour into the vertex's, and no normal for an unlit item.
void Bake(WorldVertex& v, Color c, bool lit) {
    if (!lit) v.normal[0] = v.normal[1] = v.normal[2] = 0;
    v.color[0] *= c.r;
    v.color[1] *= c.g;
    v.color[2] *= c.b;
    v.color[3] *= c.a;
}

}  // namespace

WorldBatcher::Rect WorldBatcher::RectOf(const RenderFrame& frame, const DrawItem& item) const {
    Rect r{kFar, kFar, -kFar, -kFar};
    bool behind = false;
    auto add = [&](Vector3 p) {
        Vector4 clip = frame.viewProjection * Vector4{p.x, p.y, p.z, 1};
        if (clip.w <= 1e-6f) {
            behind = true;  // past the camera's plane: it may land anywhere
            return;
        }
        float x = clip.x / clip.w, y = clip.y / clip.w;
        r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x), std::max(r.y1, y)};
    };
    if (item.mesh) {
        const Mesh::Bounds& b = item.mesh->CullingBounds();
        for (int i = 0; i < 8; ++i)
            add(item.model.MultiplyPoint(
                {i & 1 ? b.boxMax.x : b.boxMin.x, i & 2 ? b.boxMax.y : b.boxMin.y, i & 4 ? b.boxMax.z : b.boxMin.z}));
    } else {
        for (std::uint32_t k = 0; k < item.indexCount; ++k) {
            const float* p = frame.dynamicVertices[frame.dynamicIndices[item.firstIndex + k]].position;
            add({p[0], p[1], p[2]});
        }
    }
    return behind ? Rect{-kFar, -kFar, kFar, kFar} : r;
}

void WorldBatcher::Batch(RenderFrame& frame) {
    auto& items = frame.items;
    const auto n = static_cast<std::uint32_t>(items.size());
    groups_.clear();
    next_.assign(n, kEnd);
    rects_.resize(n);
    std::size_t firstBlendedGroup = 0;
    // A picture that fills the screen has no bars: drawn over the whole screen or in the
    // picture, everything lands on the same pixels.
    const bool bars = frame.viewport[0] != 0 || frame.viewport[1] != 0 || frame.viewport[2] != frame.screenWidth ||
                      frame.viewport[3] != frame.screenHeight;
    for (std::uint32_t i = 0; i < n; ++i) {
        const DrawItem& item = items[i];
        const Rect rect = RectOf(frame, item);
        rects_[i] = rect;
        const Blending blend = item.Blend();
        // An item wholly inside the picture lands on the same pixels drawn over the whole
        // screen, so it can share a group with what goes on into the bars, and the other way.
        const bool inside = rect.x0 >= -1 && rect.x1 <= 1 && rect.y0 >= -1 && rect.y1 <= 1;
        const Reach reach = inside || !bars ? Reach::Either : item.wide ? Reach::Whole : Reach::Picture;
        const Look look{item.texture, blend, blend == Blending::Opaque ? item.queue : 0};
        auto joins = [&](const Group& g) {
            return g.look == look && (g.reach == reach || g.reach == Reach::Either || reach == Reach::Either);
        };
        Group* into = nullptr;
        if (blend == Blending::Opaque) {
            for (Group& g : groups_)
                if (joins(g)) {
                    into = &g;
                    break;
                }
        } else {
            // Back from the last group: it may go to the latest one of its look, drawn before
            // the groups in between, as long as none of those covers any of its pixels.
            for (std::size_t g = groups_.size(); g-- > firstBlendedGroup;) {
                if (joins(groups_[g])) {
                    into = &groups_[g];
                    break;
                }
                if (Covers(groups_[g], rect)) break;
            }
        }
        if (into) {
            next_[into->tail] = i;
            into->tail = i;
            ++into->count;
            if (into->reach == Reach::Either) into->reach = reach;
            into->lit = into->lit || item.Lit();
        } else {
            groups_.push_back({look, reach, item.Lit(), i, i, 1});
        }
        if (blend == Blending::Opaque) firstBlendedGroup = groups_.size();
    }
    out_.clear();
    for (const Group& g : groups_) Emit(frame, g);
    items.swap(out_);
}

bool WorldBatcher::Covers(const Group& group, const Rect& rect) const {
    for (std::uint32_t i = group.head; i != kEnd; i = next_[i])
        if (rects_[i].Overlaps(rect)) return true;
    return false;
}

void WorldBatcher::Emit(RenderFrame& frame, const Group& group) {
    const auto& items = frame.items;
    if (group.count == 1) {
        out_.push_back(items[group.head]);
        return;
    }
    auto& verts = frame.dynamicVertices;
    auto& idx = frame.dynamicIndices;
    const DrawItem& first = items[group.head];
    DrawItem merged;
    merged.kind = first.kind;
    if (group.lit && !first.Lit())
        merged.kind = first.kind == ShaderKind::Unlit ? ShaderKind::Lit : ShaderKind::TransparentLit;
    merged.texture = first.texture;
    merged.depth = first.depth;
    merged.queue = first.queue;
    merged.wide = group.reach == Reach::Either ? first.wide : group.reach == Reach::Whole;
    merged.firstIndex = static_cast<std::uint32_t>(idx.size());
    for (std::uint32_t i = group.head; i != kEnd; i = next_[i]) {
        const DrawItem& item = items[i];
        const auto base = static_cast<std::uint32_t>(verts.size());
        if (item.mesh) {
            // As the world program moves a mesh's vertices: positions by the model matrix,
            // normals by its inverse transpose (the program normalises them).
            const Mesh& m = *item.mesh;
            float nm[9] = {};  // unlit: no normal
            if (item.Lit()) item.model.NormalMatrix(nm);
            for (std::size_t v = 0; v < m.positions.size(); ++v) {
                const Vector3 p = item.model.MultiplyPoint(m.positions[v]);
                const Vector3 q = v < m.normals.size() ? m.normals[v] : Vector3::Up();
                const Vector2 uv = v < m.uvs.size() ? m.uvs[v] : Vector2{};
                const Color c = (v < m.colors.size() ? m.colors[v] : Color::White()) * item.color;
                verts.push_back({{p.x, p.y, p.z},
                                 {nm[0] * q.x + nm[3] * q.y + nm[6] * q.z, nm[1] * q.x + nm[4] * q.y + nm[7] * q.z,
                                  nm[2] * q.x + nm[5] * q.y + nm[8] * q.z},
                                 {uv.x, uv.y},
                                 {c.r, c.g, c.b, c.a}});
            }
            for (std::uint32_t k : m.indices) idx.push_back(base + k);
        } else {
            // Already in world space: a copy of the vertices it uses, in this item's colour.
            std::uint32_t lo = ~0u, hi = 0;
            for (std::uint32_t k = 0; k < item.indexCount; ++k) {
                lo = std::min(lo, idx[item.firstIndex + k]);
                hi = std::max(hi, idx[item.firstIndex + k]);
            }
            if (item.indexCount == 0) continue;
            verts.reserve(verts.size() + (hi - lo + 1));
            for (std::uint32_t v = lo; v <= hi; ++v) {
                verts.push_back(verts[v]);
                Bake(verts.back(), item.color, item.Lit());
            }
            for (std::uint32_t k = 0; k < item.indexCount; ++k) idx.push_back(idx[item.firstIndex + k] - lo + base);
        }
    }
    merged.indexCount = static_cast<std::uint32_t>(idx.size()) - merged.firstIndex;
    out_.push_back(merged);
}

}  // namespace engine
