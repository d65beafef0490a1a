#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kMinExtent = 1e-4f;  // below this a piece is too thin to simulate

Vector2 Scaled(Vector2 p, Vector2 scale) { return {p.x * scale.x, p.y * scale.y}; }
float Cross(Vector2 a, Vector2 b, Vector2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

void AddCircle(Vector2 at, float radius, std::vector<ShapePart>& out) {
    if (radius < kMinExtent) return;
    ShapePart part;
    part.kind = ShapePart::Kind::Circle;
    part.count = 1;
    part.points[0] = at;
    part.radius = radius;
    out.push_back(part);
}

void AddBox(Vector2 at, float halfX, float halfY, std::vector<ShapePart>& out) {
    if (halfX < kMinExtent || halfY < kMinExtent) return;
    ShapePart part;
    part.kind = ShapePart::Kind::Polygon;
    part.count = 4;
    part.points = {at + Vector2{-halfX, -halfY}, at + Vector2{halfX, -halfY}, at + Vector2{halfX, halfY},
                   at + Vector2{-halfX, halfY}};
    out.push_back(part);
}

void AddConvex(const std::vector<Vector2>& pts, std::size_t first, std::size_t count, std::vector<ShapePart>& out) {
    ShapePart part;
    part.kind = ShapePart::Kind::Polygon;
    part.count = static_cast<int>(count);
    for (std::size_t i = 0; i < count; ++i) part.points[i] = pts[(first + i) % pts.size()];
    out.push_back(part);
}

bool InsideTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Cuts a simple counter-clockwise outline into triangles by clipping ears.
void Triangulate(std::vector<Vector2> pts, std::vector<ShapePart>& out) {
    std::size_t guard = pts.size() * pts.size() + 8;
    std::size_t i = 0;
    while (pts.size() > 3 && guard-- > 0) {
        std::size_t n = pts.size();
        Vector2 a = pts[(i + n - 1) % n], b = pts[i % n], c = pts[(i + 1) % n];
        bool ear = Cross(a, b, c) > 1e-9f;
        for (std::size_t k = 0; ear && k < n; ++k) {
            Vector2 p = pts[k];
            if (p == a || p == b || p == c) continue;
            if (InsideTriangle(p, a, b, c)) ear = false;
        }
        if (ear) {
            ShapePart part;
            part.kind = ShapePart::Kind::Polygon;
            part.count = 3;
            part.points[0] = a;
            part.points[1] = b;
            part.points[2] = c;
            out.push_back(part);
            pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i % n));
        } else {
            ++i;
        }
    }
    if (pts.size() == 3 && Cross(pts[0], pts[1], pts[2]) > 1e-9f) AddConvex(pts, 0, 3, out);
}

}  // namespace

void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(Vector3 center) {
    center_ = center;
    ShapeChanged();
}

void Collider::SetFriction(float friction) {
    friction_ = std::max(0.0f, friction);
    ShapeChanged();
}

void Collider::SetBounciness(float bounciness) {
    bounciness_ = std::clamp(bounciness, 0.0f, 1.0f);
    ShapeChanged();
}

void BoxCollider::SetSize(Vector3 size) {
    size_ = size;
    ShapeChanged();
}

void BoxCollider::BuildShape(Vector2 scale, std::vector<ShapePart>& out) const {
    Vector2 at = Scaled({Center().x, Center().y}, scale);
    AddBox(at, std::fabs(size_.x * scale.x) * 0.5f, std::fabs(size_.y * scale.y) * 0.5f, out);
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void SphereCollider::BuildShape(Vector2 scale, std::vector<ShapePart>& out) const {
    Vector2 at = Scaled({Center().x, Center().y}, scale);
    AddCircle(at, std::fabs(radius_) * std::max(std::fabs(scale.x), std::fabs(scale.y)), out);
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    direction_ = direction;
    ShapeChanged();
}

void CapsuleCollider::BuildShape(Vector2 scale, std::vector<ShapePart>& out) const {
    Vector2 at = Scaled({Center().x, Center().y}, scale);
    float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
    if (direction_ != 0 && direction_ != 1) {
        AddCircle(at, std::fabs(radius_) * std::max(sx, sy), out);  // seen end on
        return;
    }
    bool alongX = direction_ == 0;
    float r = std::fabs(radius_) * (alongX ? sy : sx);
    float half = std::fabs(height_) * 0.5f * (alongX ? sx : sy) - r;
    if (half < kMinExtent) {
        AddCircle(at, r, out);
        return;
    }
    Vector2 axis = alongX ? Vector2{half, 0} : Vector2{0, half};
    if (alongX) {
        AddBox(at, half, r, out);
    } else {
        AddBox(at, r, half, out);
    }
    AddCircle(at + axis, r, out);
    AddCircle(at - axis, r, out);
}

void PolygonCollider::SetPoints(std::vector<Vector2> points) {
    points_ = std::move(points);
    ShapeChanged();
}

void PolygonCollider::BuildShape(Vector2 scale, std::vector<ShapePart>& out) const {
    Vector2 at = Scaled({Center().x, Center().y}, scale);
    std::vector<Vector2> pts;
    pts.reserve(points_.size());
    for (Vector2 p : points_) {
        Vector2 q = at + Scaled(p, scale);
        if (pts.empty() || (q - pts.back()).Length() > 1e-3f) pts.push_back(q);
    }
    while (pts.size() > 1 && (pts.front() - pts.back()).Length() <= 1e-3f) pts.pop_back();
    if (pts.size() < 3) return;
    float area = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        Vector2 a = pts[i], b = pts[(i + 1) % pts.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) < 1e-6f) return;
    if (area < 0) std::reverse(pts.begin(), pts.end());
    bool convex = true;
    for (std::size_t i = 0; i < pts.size() && convex; ++i)
        convex = Cross(pts[i], pts[(i + 1) % pts.size()], pts[(i + 2) % pts.size()]) >= -1e-7f;
    if (!convex) {
        Triangulate(std::move(pts), out);
        return;
    }
    // A fan of pieces that share the first point, each at most eight points.
    std::size_t n = pts.size();
    if (n <= ShapePart::kMaxPoints) {
        AddConvex(pts, 0, n, out);
        return;
    }
    for (std::size_t start = 1; start + 1 < n; start += ShapePart::kMaxPoints - 2) {
        ShapePart part;
        part.kind = ShapePart::Kind::Polygon;
        part.points[0] = pts[0];
        int count = 1;
        for (std::size_t k = start; k < n && count < ShapePart::kMaxPoints; ++k) part.points[static_cast<std::size_t>(count++)] = pts[k];
        part.count = count;
        if (count >= 3) out.push_back(part);
    }
}

void ChainCollider::SetPoints(std::vector<Vector2> points, bool loop) {
    points_ = std::move(points);
    loop_ = loop;
    ShapeChanged();
}

void ChainCollider::BuildShape(Vector2 scale, std::vector<ShapePart>& out) const {
    Vector2 at = Scaled({Center().x, Center().y}, scale);
    std::size_t n = points_.size();
    if (n < 2) return;
    std::size_t edges = loop_ && n > 2 ? n : n - 1;
    for (std::size_t i = 0; i < edges; ++i) {
        Vector2 a = at + Scaled(points_[i], scale), b = at + Scaled(points_[(i + 1) % n], scale);
        if ((b - a).Length() < 1e-3f) continue;
        ShapePart part;
        part.kind = ShapePart::Kind::Edge;
        part.count = 2;
        part.points[0] = a;
        part.points[1] = b;
        out.push_back(part);
    }
}

}  // namespace engine
