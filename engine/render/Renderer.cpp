#include "engine/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Interpolate.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayCollector.h"
#include "engine/render/Painters.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

Matrix4 LocalMatrix(const GameObject& o) {
    const Transform& t = o.GetTransform();
    return Matrix4::TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
}

Vector3 LerpV(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }

void PutVertex(std::vector<WorldVertex>& out, Vector3 p, Vector3 n, float u, float v, Color c) {
    out.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {u, v}, {c.r, c.g, c.b, c.a}});
}

TextureRef MakeSoftDot() {
    constexpr int kSize = 32;
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = std::clamp(1 - d, 0.0f, 1.0f);
            img.Set(x, y, {1, 1, 1, a * a * (3 - 2 * a)});
        }
    auto t = std::make_shared<Texture>(std::move(img), "SoftDot");
    t->repeat = false;
    return t;
}

// The six planes of a view volume (a x + b y + c z + d >= 0 inside), from the rows of its
// view-projection matrix and scaled to unit normals, so that a plane's value at a point is its
// distance; a mesh whose bounding sphere or box lies wholly outside one of them is not drawn.
class ViewVolume {
public:
    explicit ViewVolume(const Matrix4& vp) {
        for (int i = 0; i < 3; ++i)
            for (int side = 0; side < 2; ++side) {
                float sign = side ? -1.0f : 1.0f;
                auto& pl = planes_[static_cast<std::size_t>(i * 2 + side)];
                for (int c = 0; c < 4; ++c) pl[static_cast<std::size_t>(c)] = vp.At(3, c) + sign * vp.At(i, c);
                float n = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
                for (float& v : pl) v /= n;
            }
    }
    bool Outside(Vector3 centre, float radius) const {
        for (const auto& pl : planes_)
            if (Distance(pl, centre) < -radius) return true;
        return false;
    }
    // Whether the box (local bounds under `model`) lies wholly outside one of the planes.
    bool Outside(const Matrix4& model, Vector3 lo, Vector3 hi) const {
        Vector3 corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = model.MultiplyPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
        for (const auto& pl : planes_) {
            bool allOut = true;
            for (const Vector3& c : corners) allOut = allOut && Distance(pl, c) < 0;
            if (allOut) return true;
        }
        return false;
    }

private:
    static float Distance(const std::array<float, 4>& pl, Vector3 p) {
        return pl[0] * p.x + pl[1] * p.y + pl[2] * p.z + pl[3];
    }
    std::array<std::array<float, 4>, 6> planes_;
};

// Maps clip space of the picture to that of a rectangle elsewhere on the screen at the same
// scale: a pixel of the picture stays a pixel, and the world carries on past its edges.
Matrix4 CarryOn(const PixelRect& picture, const PixelRect& to) {
    Matrix4 m;
    m.At(0, 0) = picture.width / to.width;
    m.At(1, 1) = picture.height / to.height;
    m.At(0, 3) = (picture.width + 2 * (picture.x - to.x)) / to.width - 1;
    m.At(1, 3) = (picture.height + 2 * (picture.y - to.y)) / to.height - 1;
    return m;
}

}  // namespace

Renderer::Renderer(Engine& engine) : Renderer(engine, std::make_unique<HeadlessBackend>()) {}

Renderer::Renderer(Engine& engine, std::unique_ptr<RenderBackend> backend)
    : engine_(engine), backend_(std::move(backend)), quad_(meshes::Quad()), softDot_(MakeSoftDot()) {}

Renderer::~Renderer() { StopPainters(); }

Vector2 Renderer::ScreenSize() const { return engine_.GetInput().ScreenSize(); }

Camera* Renderer::MainCamera() const {
    Camera* first = nullptr;
    for (Camera* c : cameras_) {
        if (!c->IsActiveAndEnabled()) continue;
        if (c->isMain) return c;
        if (!first) first = c;
    }
    return first;
}

void Renderer::SetInterpolated(GameObject& object, bool on) {
    Interpolate* existing = object.GetComponent<Interpolate>();
    if (on && !existing) object.AddComponent<Interpolate>();
    if (!on && existing) object.GetScene().Destroy(*existing);
}

void Renderer::Add(Interpolate* c) {
    c->primed = false;
    interpolated_.push_back(c);
}

void Renderer::AddOverlayProvider(OverlayProvider* provider) {
    if (provider && std::find(overlays_.begin(), overlays_.end(), provider) == overlays_.end())
        overlays_.push_back(provider);
}

void Renderer::RemoveOverlayProvider(OverlayProvider* provider) { Erase(overlays_, provider); }

void Renderer::FixedStep(float /*stepSeconds*/) {
    // Whether this runs before or after the physics step of the same step depends on which
    // system was added first; Render sorts that out from the snapshots.
    for (Interpolate* ip : interpolated_) {
        if (!ip->primed) continue;
        const Transform& t = ip->GetTransform();
        ip->snapPrevPosition = ip->snapPosition;
        ip->snapPrevRotation = ip->snapRotation;
        ip->snapPosition = t.Position();
        ip->snapRotation = t.Rotation();
        ++ip->stepsSeen;
    }
}

void Renderer::AfterUpdate() {
    float dt = engine_.GetTime().DeltaTime();
    for (std::size_t i = 0; i < particles_.size(); ++i) particles_[i]->Simulate(dt);
}

void Renderer::UpdateInterpolation(float interpolation) {
    drawnPoses_.clear();
    for (Interpolate* ip : interpolated_) {
        const Transform& t = ip->GetTransform();
        Vector3 pos = t.Position();
        Quaternion rot = t.Rotation();
        if (!ip->primed) {
            ip->prevPosition = ip->curPosition = ip->snapPosition = ip->snapPrevPosition = pos;
            ip->prevRotation = ip->curRotation = ip->snapRotation = ip->snapPrevRotation = rot;
            ip->primed = true;
        } else if (ip->stepsSeen == 0) {
            // No step this frame: only a move outside the physics step can change the pose; show it as is.
            if (!(pos == ip->curPosition) || !(rot == ip->curRotation)) {
                ip->prevPosition = ip->curPosition = pos;
                ip->prevRotation = ip->curRotation = rot;
            }
        } else if (ip->stepsSeen == 1) {
            // The pose at the last frame is the state before this frame's only step.
            ip->prevPosition = ip->curPosition;
            ip->prevRotation = ip->curRotation;
            ip->curPosition = pos;
            ip->curRotation = rot;
        } else {
            // Several steps: the last snapshot was taken after the last move (it equals the
            // pose now) or before it (the physics stepped after us).
            bool after = ip->snapPosition == pos && ip->snapRotation == rot;
            ip->prevPosition = after ? ip->snapPrevPosition : ip->snapPosition;
            ip->prevRotation = after ? ip->snapPrevRotation : ip->snapRotation;
            ip->curPosition = pos;
            ip->curRotation = rot;
        }
        ip->stepsSeen = 0;
        ip->drawnPosition = LerpV(ip->prevPosition, ip->curPosition, interpolation);
        ip->drawnRotation = Nlerp(ip->prevRotation, ip->curRotation, interpolation);
        if (ip->IsActiveAndEnabled())
            drawnPoses_.emplace_back(&ip->Object(), Matrix4::TRS(ip->drawnPosition, ip->drawnRotation, t.LossyScale()));
    }
    std::sort(drawnPoses_.begin(), drawnPoses_.end(), [](auto& a, auto& b) { return a.first < b.first; });
}

Matrix4 Renderer::DrawMatrix(const GameObject& object) const {
    Matrix4 below;  // the local matrices between `o` and `object`
    bool any = false;
    for (const GameObject* o = &object; o; o = o->Parent()) {
        if (!drawnPoses_.empty()) {
            auto it = std::lower_bound(drawnPoses_.begin(), drawnPoses_.end(), o,
                                       [](const auto& e, const GameObject* key) { return e.first < key; });
            if (it != drawnPoses_.end() && it->first == o) return any ? it->second * below : it->second;
        }
        below = any ? LocalMatrix(*o) * below : LocalMatrix(*o);
        any = true;
    }
    return below;
}

void Renderer::Render(float interpolation) {
    DeliverCaptures(false);
    frame_.items.clear();
    frame_.dynamicVertices.clear();
    frame_.dynamicIndices.clear();
    frame_.overlayVertices.clear();
    frame_.overlayBatches.clear();
    frame_.overlayOccluders.clear();
    frame_.overlayLayerOccluders.clear();
    frame_.overlayLayerOccluderBatches.clear();
    frame_.overlayLayerDraws.clear();
    frame_.overlayAtlasDraws.clear();
    frame_.overlayQuads = 0;
    Vector2 screen = ScreenSize();
    frame_.screenWidth = static_cast<int>(screen.x);
    frame_.screenHeight = static_cast<int>(screen.y);

    UpdateInterpolation(interpolation);
    if (!collectUnshown_ && !backend_->Presents()) {
        lastDrawCalls_ = 0;
        return;
    }

    Camera* camera = MainCamera();
    frame_.hasCamera = camera != nullptr;
    if (camera) {
        Vector3 camPos;
        Quaternion camRot;
        if (auto* ip = camera->Object().GetComponent<Interpolate>(); ip && ip->IsActiveAndEnabled()) {
            camPos = ip->drawnPosition;
            camRot = ip->drawnRotation;
        } else {
            camPos = camera->GetTransform().Position();
            camRot = camera->GetTransform().Rotation();
        }
        frame_.clearColor = camera->backgroundColor;
        PixelRect vp = camera->ViewportFor(screen);
        frame_.viewport[0] = static_cast<int>(vp.x);
        frame_.viewport[1] = static_cast<int>(vp.y);
        frame_.viewport[2] = static_cast<int>(vp.width);
        frame_.viewport[3] = static_cast<int>(vp.height);
        frame_.view = Camera::ViewMatrixFor(camPos, camRot);
        frame_.projection = camera->ProjectionMatrix(screen);
        frame_.viewProjection = frame_.projection * frame_.view;
        frame_.cameraPosition = camPos;

        DirectionalLight* light = nullptr;
        for (auto* l : lights_)
            if (l->IsActiveAndEnabled()) {
                light = l;
                break;
            }
        if (light) {
            frame_.toLight = -(light->GetTransform().Rotation() * Vector3::Forward()).Normalized();
            Color c = light->color;
            frame_.lightColor = {c.r * light->intensity, c.g * light->intensity, c.b * light->intensity, 1};
            frame_.ambientColor = light->ambientColor;
        } else {
            frame_.toLight = Vector3{0.3f, 0.8f, 0.5f}.Normalized();
            frame_.lightColor = Color::White();
            frame_.ambientColor = {0.35f, 0.38f, 0.45f, 1};
        }
        CollectWorld(*camera, screen, camPos, camRot);
        SortItems();
        if (batchWorld_) batcher_.Batch(frame_);
    } else {
        frame_.clearColor = Color::Black();
    }
    CollectOverlay(camera, screen);
    lastDrawCalls_ = frame_.DrawCalls();
    backend_->Draw(frame_);
}

void Renderer::CollectWorld(const Camera& camera, Vector2 screen, Vector3 camPos, Quaternion camRot) {
    const Vector3 forward = camRot * Vector3::Forward();
    const Vector3 right = camRot * Vector3::Right();
    const Vector3 up = camRot * Vector3::Up();
    auto depthOf = [&](Vector3 p) { return (p - camPos).Dot(forward); };

    CollectMeshes(camera, screen, camPos, forward);

    auto& verts = frame_.dynamicVertices;
    auto& idx = frame_.dynamicIndices;
    // What lies wholly outside the picture is not drawn: it shows nothing, and each way of
    // drawing costs software GL its machine code at its first draw (lasers and numbers of tiles
    // further along on the first frame of the home screen).
    const ViewVolume volume(frame_.viewProjection);
    const Mesh::Bounds& quadBounds = quad_->CullingBounds();
    auto quadOutside = [&](const Matrix4& model) { return volume.Outside(model, quadBounds.boxMin, quadBounds.boxMax); };
    // The geometry put in the frame from `firstVertex` and `firstIndex` on, taken back out if it
    // lies outside the picture.
    auto dropIfOutside = [&](std::size_t firstVertex, std::size_t firstIndex) {
        if (firstVertex >= verts.size()) return false;
        Vector3 lo{verts[firstVertex].position[0], verts[firstVertex].position[1], verts[firstVertex].position[2]};
        Vector3 hi = lo;
        for (std::size_t i = firstVertex + 1; i < verts.size(); ++i) {
            const Vector3 p{verts[i].position[0], verts[i].position[1], verts[i].position[2]};
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        if (!volume.Outside(Matrix4{}, lo, hi)) return false;
        verts.resize(firstVertex);
        idx.resize(firstIndex);
        return true;
    };
    for (LineRenderer* line : lines_) {
        const Material* mat = line->SharedMaterial().get();
        const std::size_t n = line->points.size();
        if (n < 2 || !line->IsActiveAndEnabled()) continue;
        Matrix4 model;
        if (!line->useWorldSpace) model = DrawMatrix(line->Object());
        auto base = static_cast<std::uint32_t>(verts.size());
        DrawItem item;
        item.firstIndex = static_cast<std::uint32_t>(idx.size());
        Vector3 mid{};
        for (std::size_t i = 0; i < n; ++i) {
            Vector3 p = line->useWorldSpace ? line->points[i] : model.MultiplyPoint(line->points[i]);
            Vector3 a = line->useWorldSpace ? line->points[i > 0 ? i - 1 : 0] : model.MultiplyPoint(line->points[i > 0 ? i - 1 : 0]);
            Vector3 b = line->useWorldSpace ? line->points[i + 1 < n ? i + 1 : n - 1]
                                            : model.MultiplyPoint(line->points[i + 1 < n ? i + 1 : n - 1]);
            Vector3 tangent = (b - a).Normalized();
            Vector3 side = tangent.Cross(camPos - p).Normalized();
            if (side.SqrLength() < 1e-8f) side = up;
            float t = static_cast<float>(i) / static_cast<float>(n - 1);
            float w = (line->startWidth + (line->endWidth - line->startWidth) * t) * 0.5f;
            Color c = Lerp(line->startColor, line->endColor, t);
            Vector3 normal = (camPos - p).Normalized();
            PutVertex(verts, p - side * w, normal, t, 0, c);
            PutVertex(verts, p + side * w, normal, t, 1, c);
            mid += p;
        }
        for (std::uint32_t i = 0; i + 1 < n; ++i) {
            std::uint32_t a = base + 2 * i;
            idx.insert(idx.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
        }
        item.indexCount = static_cast<std::uint32_t>(idx.size()) - item.firstIndex;
        item.kind = mat ? mat->Kind() : ShaderKind::Transparent;
        item.texture = mat ? mat->MainTexture().get() : nullptr;
        item.color = mat ? mat->EffectiveColor() : Color::White();
        item.queue = mat ? mat->RenderQueue() : kQueueTransparent;
        if (mat && mat->IsTransparent()) item.queue = std::max(item.queue, kQueueTransparent);
        item.depth = depthOf(mid / static_cast<float>(n));
        if (dropIfOutside(base, item.firstIndex)) continue;
        frame_.items.push_back(item);
    }

    auto billboard = [&](const GameObject& obj, bool faceCamera, Vector2 size, Vector2 offset) {
        Matrix4 world = DrawMatrix(obj);
        if (!faceCamera) return world * Matrix4::TRS({offset.x, offset.y, 0}, Quaternion::Identity(), {size.x, size.y, 1});
        Vector3 scale = obj.GetTransform().LossyScale();
        Vector3 pos = world.Translation() + right * (offset.x * scale.x) + up * (offset.y * scale.y);
        return Matrix4::TRS(pos, camRot, {size.x * scale.x, size.y * scale.y, 1});
    };
    for (SpriteRenderer* s : sprites_) {
        if (!s->IsActiveAndEnabled() || s->color.a <= 0) continue;
        DrawItem item;
        item.mesh = quad_.get();
        item.indexCount = static_cast<std::uint32_t>(quad_->indices.size());
        item.kind = s->additive ? ShaderKind::Additive : ShaderKind::Transparent;
        item.texture = s->texture.get();
        item.color = s->color;
        item.model = billboard(s->Object(), s->faceCamera, s->size, {});
        if (quadOutside(item.model)) continue;
        item.depth = depthOf(item.model.Translation());
        item.queue = kQueueTransparent;
        frame_.items.push_back(item);
    }
    for (TextMesh* t : texts_) {
        if (!t->IsActiveAndEnabled() || t->color.a <= 0) continue;
        const Texture* tex = t->Refresh(textPictures_);
        if (!tex) continue;
        Vector2 size = t->WorldSize();
        int a = static_cast<int>(t->anchor);
        // The anchor point sits on the object: shift the rectangle's centre away from it.
        Vector2 offset{(1 - a % 3) * size.x * 0.5f, (a / 3 - 1) * size.y * 0.5f};
        DrawItem item;
        item.mesh = quad_.get();
        item.indexCount = static_cast<std::uint32_t>(quad_->indices.size());
        item.kind = ShaderKind::Transparent;
        item.texture = tex;
        item.color = t->color;
        item.model = billboard(t->Object(), t->faceCamera, size, offset);
        if (quadOutside(item.model)) continue;
        item.depth = depthOf(item.model.Translation());
        item.queue = kQueueTransparent;
        frame_.items.push_back(item);
    }

    for (ParticleSystem* ps : particles_) {
        const auto& parts = ps->Particles();
        if (parts.empty() || !ps->IsActiveAndEnabled()) continue;
        const Material* mat = ps->material.get();
        DrawItem item;
        item.firstIndex = static_cast<std::uint32_t>(idx.size());
        const std::size_t firstVertex = verts.size();
        Vector3 normal = -forward;
        for (const Particle& p : parts) {
            float life = p.age / p.lifetime;
            float size = p.size * (ps->sizeOverLifeStart + (ps->sizeOverLifeEnd - ps->sizeOverLifeStart) * life) * 0.5f;
            Color c = p.color * Lerp(ps->colorOverLifeStart, ps->colorOverLifeEnd, life);
            Vector3 r = right * size, u = up * size;
            auto v0 = static_cast<std::uint32_t>(verts.size());
            PutVertex(verts, p.position - r - u, normal, 0, 0, c);
            PutVertex(verts, p.position + r - u, normal, 1, 0, c);
            PutVertex(verts, p.position + r + u, normal, 1, 1, c);
            PutVertex(verts, p.position - r + u, normal, 0, 1, c);
            idx.insert(idx.end(), {v0, v0 + 1, v0 + 2, v0, v0 + 2, v0 + 3});
        }
        item.indexCount = static_cast<std::uint32_t>(idx.size()) - item.firstIndex;
        item.kind = mat ? mat->Kind() : ShaderKind::Additive;
        item.texture = (mat && mat->MainTexture()) ? mat->MainTexture().get() : softDot_.get();
        item.color = mat ? mat->EffectiveColor() : Color::White();
        item.queue = kQueueTransparent;
        item.depth = depthOf(ps->GetTransform().Position());
        if (dropIfOutside(firstVertex, item.firstIndex)) continue;
        frame_.items.push_back(item);
    }
}

void Renderer::CollectMeshes(const Camera& camera, Vector2 screen, Vector3 camPos, Vector3 forward) {
    const PixelRect picture = camera.ViewportFor(screen);
    const PixelRect whole{0, 0, screen.x, screen.y};
    frame_.wideViewProjection = CarryOn(picture, whole) * frame_.viewProjection;
    // Bars above and below add no width to what is seen; bars beside the picture do.
    const bool barsBeside = picture.width < screen.x, barsAboveAndBelow = picture.height < screen.y;
    auto wide = [&](InBars in) {
        return in == InBars::All ? barsBeside || barsAboveAndBelow : in == InBars::AboveAndBelow && barsAboveAndBelow;
    };
    const ViewVolume pictureVolume(frame_.viewProjection), wideVolume(frame_.wideViewProjection);
    for (MeshRenderer* r : meshes_) {
        const Mesh* mesh = r->SharedMesh().get();
        const Material* mat = r->SharedMaterial().get();
        if (!mesh || !mat || mesh->indices.empty() || !r->IsActiveAndEnabled()) continue;
        DrawItem item;
        item.wide = wide(r->inBars);
        const ViewVolume& volume = item.wide ? wideVolume : pictureVolume;
        item.model = DrawMatrix(r->Object());
        const Mesh::Bounds& bounds = mesh->CullingBounds();
        float scale = 0;
        for (int c = 0; c < 3; ++c)
            scale = std::max(scale, Vector3{item.model.At(0, c), item.model.At(1, c), item.model.At(2, c)}.Length());
        if (volume.Outside(item.model.MultiplyPoint(bounds.center), bounds.radius * scale) ||
            volume.Outside(item.model, bounds.boxMin, bounds.boxMax))
            continue;
        item.mesh = mesh;
        item.indexCount = static_cast<std::uint32_t>(mesh->indices.size());
        item.kind = mat->Kind();
        item.texture = mat->MainTexture().get();
        item.color = mat->EffectiveColor();
        item.depth = (item.model.Translation() - camPos).Dot(forward);
        item.queue = mat->IsTransparent() ? std::max(mat->RenderQueue(), kQueueTransparent) : mat->RenderQueue();
        if (item.color.a <= 0 && mat->IsTransparent()) continue;
        frame_.items.push_back(item);
    }
}

void Renderer::SortItems() {
    auto& items = frame_.items;
    auto firstBlended = std::stable_partition(items.begin(), items.end(), [](const DrawItem& d) {
        return d.queue < kQueueTransparent;
    });
    // Opaque: near to far, so that the depth test turns away what nearer things hide before it is
    // shaded (software GL pays for every shaded pixel). Items at one depth (the parts of one
    // object, or a batch and its instances) go by look, kind then texture then mesh, so that
    // one look's draws follow each other.
    std::sort(items.begin(), firstBlended, [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.depth != b.depth) return a.depth < b.depth;
        if (a.kind != b.kind) return a.kind < b.kind;
        if (a.texture != b.texture) return a.texture < b.texture;
        return a.mesh < b.mesh;
    });
    // Blended: far to near, each over what is behind it; at one depth in the order collected.
    std::stable_sort(firstBlended, items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.depth > b.depth;
    });
}

void Renderer::CollectOverlay(const Camera* camera, Vector2 screen) {
    // Few providers: an insertion sort keeps them in order without allocating.
    for (std::size_t i = 1; i < overlays_.size(); ++i)
        for (std::size_t j = i; j > 0 && overlays_[j]->OverlayOrder() < overlays_[j - 1]->OverlayOrder(); --j)
            std::swap(overlays_[j], overlays_[j - 1]);
    if (useAtlas_) atlas_.BeginFrame();
    ++overlayFrames_;
    OverlayCollector collector(frame_, useAtlas_ ? &atlas_ : nullptr, useOccluders_, screen, &overlayInsides_,
                               useAtlas_ && keepLayers_ ? overlayFrames_ : 0);
    if (camera && camera->besideShade.a > 0) {
        PixelRect p = camera->ViewportFor(screen);
        if (p.width < screen.x) {
            Quad2D shade;
            shade.color = camera->besideShade;
            shade.min = {0, 0};
            shade.max = {p.x, screen.y};
            collector.DrawQuad(shade);
            shade.min = {p.x + p.width, 0};
            shade.max = {screen.x, screen.y};
            collector.DrawQuad(shade);
        }
    }
    for (std::size_t i = 0; i < overlays_.size(); ++i) overlays_[i]->DrawOverlay(collector);
    // The insides' pass costs a draw call: on software GL a run's HUD and banner (an eighth of
    // the window) gained nothing measurable by it, the home screen's buttons (over a third) saved
    // a sixth of its CPU per frame.
    constexpr float kOccludersWorth = 1.0f / 4;
    const bool covered = collector.Finish(screen.x * screen.y * kOccludersWorth);
    if (useAtlas_) frame_.overlayAtlasDraws = atlas_.TakeDraws();
    if (covered) {
        // An opaque quad over the whole screen (a fade at its darkest): the world is not drawn.
        frame_.items.clear();
        frame_.dynamicVertices.clear();
        frame_.dynamicIndices.clear();
    }
}

std::string Renderer::DescribeWorldDraws() const {
    static constexpr const char* kKinds[] = {"lit", "unlit", "transparent", "transparent lit", "additive"};
    std::string out;
    for (const DrawItem& d : frame_.items) {
        char line[256];
        std::snprintf(line, sizeof line, "%-12s %-15s texture %-14s queue %d depth %.2f indices %u%s\n",
                      d.mesh ? d.mesh->name.c_str() : "merged", kKinds[static_cast<int>(d.kind)],
                      d.texture ? d.texture->Name().c_str() : "-", d.queue, static_cast<double>(d.depth), d.indexCount,
                      d.wide ? " into the bars" : "");
        out += line;
    }
    return out;
}

void Renderer::CaptureScreenLater(std::function<void(Image)> done) {
    if (std::uint64_t ticket = backend_->StartCapture()) {
        captures_.push_back({ticket, std::move(done)});
        return;
    }
    done(CaptureScreen());
}

void Renderer::FinishCaptures() { DeliverCaptures(true); }

void Renderer::DeliverCaptures(bool wait) {
    // In order: a capture is read no later than the one asked for after it.
    while (!captures_.empty()) {
        std::optional<Image> shot = backend_->TakeCapture(captures_.front().ticket, wait);
        if (!shot) return;
        // (out of the list before `done` runs, which may queue work of its own)
        std::function<void(Image)> done = std::move(captures_.front().done);
        captures_.erase(captures_.begin());
        done(std::move(*shot));
    }
}

Image Renderer::CaptureScreen() {
    Image shot = backend_->CaptureScreen();
    if (!shot.Empty()) return shot;
    Vector2 s = ScreenSize();
    Camera* cam = MainCamera();
    Color bg = cam ? cam->backgroundColor : Color::Black();
    bg.a = 1;
    return Image(static_cast<int>(s.x), static_cast<int>(s.y), bg);
}

}  // namespace engine
