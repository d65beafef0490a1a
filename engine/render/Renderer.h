// The rendering system: each frame it draws the world from the main camera (opaque objects,
// then blended ones back to front), then the overlay providers' quads on top, through a
// backend. Without a backend it runs headless: everything is built and counted, nothing drawn.
// Components register themselves here when switched on; the renderer owns none of them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/System.h"
#include "engine/render/Overlay2D.h"
#include "engine/render/OverlayAtlas.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/TextMesh.h"
#include "engine/render/WorldBatcher.h"

namespace engine {

class Camera;
class DirectionalLight;
class Engine;
class GameObject;
class Interpolate;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;
class TextMesh;

class Renderer final : public System {
public:
    // Headless: no window, no GPU.
    explicit Renderer(Engine& engine);
    Renderer(Engine& engine, std::unique_ptr<RenderBackend> backend);
    ~Renderer() override;

    void FixedStep(float stepSeconds) override;
    void AfterUpdate() override;
    void Render(float interpolation) override;

    // Draw calls of the last frame (world items plus overlay batches), headless too.
    int DrawCallCount() const { return lastDrawCalls_; }
    const RenderFrame& LastFrame() const { return frame_; }
    // The last frame's world draws, one line each (mesh or "merged", kind, texture, queue,
    // depth, indices, whether it goes into the bars), for finding where draw calls go.
    std::string DescribeWorldDraws() const;
    RenderBackend& Backend() { return *backend_; }
    // Whether frames are shown anywhere (false headless).
    bool Presents() const { return backend_->Presents(); }
    // Headless, frames are still assembled (so draw calls can be counted) unless this is
    // switched off, as bots and benchmarks do for speed.
    void SetCollectUnshownFrames(bool collect) { collectUnshown_ = collect; }

    // The enabled camera flagged main, else the first enabled one; nullptr when none.
    Camera* MainCamera() const;
    // Drawable pixels, as the window last reported them.
    Vector2 ScreenSize() const;
    // The screen as drawn in this frame (call after Render, e.g. from an end-of-frame routine),
    // top row first. Headless: the screen filled with the main camera's background colour.
    Image CaptureScreen();
    // The screen as drawn in this frame, handed to `done` on this thread once it has been read:
    // at the start of a later frame's Render, so that the frame loop neither waits for the GPU
    // nor copies in between (at once where the backend can only read at once, and headless).
    // Call after Render, as CaptureScreen.
    void CaptureScreenLater(std::function<void(Image)> done);
    // Waits for the captures still being read and hands each to its `done`, in the order they
    // were asked for: before the session ends, or when a picture is needed now. Captures
    // still pending when the renderer goes are dropped.
    void FinishCaptures();

    // Draws the object (and its children) between its last two physics poses.
    void SetInterpolated(GameObject& object, bool on);

    // Overlay quads draw from one shared atlas where they can, so that runs of them batch into
    // one draw call, and what they cover of each other is drawn once (OverlayCollector). On by
    // default; off, each quad is drawn as it comes from its own texture, as for comparisons.
    void SetOverlayAtlas(bool on) { useAtlas_ = on; }
    const OverlayAtlas& GetOverlayAtlas() const { return atlas_; }
    // The overlay's untextured quads at full alpha hide what lies under them (the world, the
    // quads below) from being shaded there (RenderFrame::overlayOccluders); on by default, off
    // for comparisons. The picture is the same either way.
    void SetOverlayOccluders(bool on) { useOccluders_ = on; }
    // The overlay's layers (a scroll view's content) are kept drawn in pictures of their own and
    // shown from there while they stand still (OverlayCache); on by default, off for comparisons
    // (with the atlas off too). The picture is the same either way.
    void SetOverlayLayersKept(bool on) { keepLayers_ = on; }

    // World items that look the same are drawn in one call (on by default; off, each mesh, line,
    // sprite and text is an item of its own, as tests that look at single items want).
    void SetWorldBatching(bool on) { batchWorld_ = on; }

    void AddOverlayProvider(OverlayProvider* provider);
    void RemoveOverlayProvider(OverlayProvider* provider);

    // Registration, called by the components themselves.
    void Add(Camera* c) { cameras_.push_back(c); }
    void Remove(Camera* c) { Erase(cameras_, c); }
    void Add(DirectionalLight* c) { lights_.push_back(c); }
    void Remove(DirectionalLight* c) { Erase(lights_, c); }
    void Add(MeshRenderer* c) { meshes_.push_back(c); }
    void Remove(MeshRenderer* c) { Erase(meshes_, c); }
    void Add(LineRenderer* c) { lines_.push_back(c); }
    void Remove(LineRenderer* c) { Erase(lines_, c); }
    void Add(SpriteRenderer* c) { sprites_.push_back(c); }
    void Remove(SpriteRenderer* c) { Erase(sprites_, c); }
    void Add(TextMesh* c) { texts_.push_back(c); }
    void Remove(TextMesh* c) { Erase(texts_, c); }
    void Add(ParticleSystem* c) { particles_.push_back(c); }
    void Remove(ParticleSystem* c) { Erase(particles_, c); }
    void Add(Interpolate* c);
    void Remove(Interpolate* c) { Erase(interpolated_, c); }

    // The world matrix an object is drawn with this frame (interpolated where marked).
    Matrix4 DrawMatrix(const GameObject& object) const;

private:
    bool collectUnshown_ = true;
    template <class T>
    static void Erase(std::vector<T*>& v, T* item) {
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] == item) {
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    void UpdateInterpolation(float interpolation);
    void CollectWorld(const Camera& camera, Vector2 screen, Vector3 camPos, Quaternion camRot);
    void CollectMeshes(const Camera& camera, Vector2 screen, Vector3 camPos, Vector3 forward);
    void CollectOverlay(const Camera* camera, Vector2 screen);
    void SortItems();
    // Hands over the captures that have been read; all of them, waiting, when `wait`.
    void DeliverCaptures(bool wait);

    Engine& engine_;
    std::unique_ptr<RenderBackend> backend_;
    RenderFrame frame_;
    int lastDrawCalls_ = 0;
    std::vector<Camera*> cameras_;
    std::vector<DirectionalLight*> lights_;
    std::vector<MeshRenderer*> meshes_;
    std::vector<LineRenderer*> lines_;
    std::vector<SpriteRenderer*> sprites_;
    std::vector<TextMesh*> texts_;
    std::vector<ParticleSystem*> particles_;
    std::vector<Interpolate*> interpolated_;
    std::vector<std::pair<const GameObject*, Matrix4>> drawnPoses_;  // sorted by object
    std::vector<OverlayProvider*> overlays_;
    OverlayAtlas atlas_;
    bool useAtlas_ = true;
    WorldBatcher batcher_;
    TextPictures textPictures_;
    bool batchWorld_ = true;
    bool useOccluders_ = true;
    bool keepLayers_ = true;
    std::uint64_t overlayFrames_ = 0;  // frames whose overlay was collected
    std::vector<OverlayVertex> overlayInsides_;  // the collector's, kept for its room
    MeshRef quad_;
    TextureRef softDot_;
    struct PendingCapture {
        std::uint64_t ticket;
        std::function<void(Image)> done;
    };
    std::vector<PendingCapture> captures_;  // oldest first
};

}  // namespace engine
