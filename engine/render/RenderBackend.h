// What the renderer hands its backend each frame: the camera and light, the world's draw
// items in drawing order (opaque, then blended back to front), the geometry built on the CPU
// this frame (lines, particles) and the overlay's batches. The GL backend draws it; the
// headless backend only keeps count, so everything above it runs without a window.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/Matrix4.h"
#include "engine/render/Mesh.h"
#include "engine/render/Overdraw.h"
#include "engine/render/Texture.h"

namespace engine {

struct WorldVertex {
    float position[3];
    float normal[3];  // none (all zero): drawn unlit, as an unlit item merged with lit ones is
    float uv[2];
    float color[4];
};

// How a world item is blended with what is behind it.
enum class Blending { Opaque, Alpha, Additive };

struct DrawItem {
    const Mesh* mesh = nullptr;  // a shared mesh, or nullptr for a range of the frame's dynamic geometry
    std::uint32_t firstIndex = 0;  // dynamic range: into RenderFrame::dynamicIndices
    std::uint32_t indexCount = 0;
    ShaderKind kind = ShaderKind::Lit;
    const Texture* texture = nullptr;  // none: plain white
    Color color = Color::White();      // material colour times the renderer's own
    Matrix4 model;                     // identity for dynamic geometry (built in world space)
    float depth = 0;                   // distance along the camera's view, for sorting
    int queue = kQueueOpaque;
    // Drawn over the whole screen (RenderFrame::wideViewProjection) rather than in the picture:
    // it goes on into the letterbox bars around it.
    bool wide = false;

    // Lit by the light (the rest show their colour as it is).
    bool Lit() const { return kind == ShaderKind::Lit || kind == ShaderKind::TransparentLit; }
    Blending Blend() const {
        if (kind == ShaderKind::Additive) return Blending::Additive;
        return queue >= kQueueTransparent ? Blending::Alpha : Blending::Opaque;
    }
};

struct OverlayVertex {
    float position[2];  // pixels
    float uv[2];
    float color[4];
    float centre[2];    // the quad's centre, pixels
    float halfSize[2];  // half the quad's size, pixels
    float radius;       // corner radius, pixels
    // The quad's place among the frame's overlay quads: 0 for the last drawn (in front of all
    // others) to nearly 1 for the first, evenly spaced. The backend keeps the overlay in front of
    // the world at these depths, so that an occluder (below) hides what lies under it.
    float depth;
};

struct OverlayBatch {
    const Texture* texture = nullptr;
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
    // The texture's colours are already times their alpha (a kept picture of a layer, OverlayCache).
    bool premultiplied = false;
};

// A part of the overlay kept drawn (OverlayCache) to draw again into its picture before the frame:
// cleared to nothing, then its quads laid on in their batches, in the picture's own pixels.
struct OverlayLayerDraw {
    const Texture* picture = nullptr;
    std::vector<OverlayVertex> vertices;
    std::vector<OverlayBatch> batches;
};

// A picture drawn into the overlay atlas at the size it is shown and at its place within a pixel
// (OverlayAtlas: a picture drawn much smaller than it is, standing still), so that the overlay
// then shows it texel for pixel from the atlas in the run of its neighbours. Drawn before anything
// draws from the atlas: the room (atlas pixels from the bottom-left corner) cleared, then the
// picture's quad as the overlay would draw it into a target of `targetWidth` x `targetHeight`
// pixels, with its own smaller levels and unblended, the target's pixel (x, y) landing on the
// atlas's pixel (x + shiftX, y + shiftY). The quad is drawn a pixel larger all round first, so
// that every pixel it may cover has its colour whichever way the GL rounds an edge through a
// pixel's centre.
struct OverlayAtlasDraw {
    const Texture* atlas = nullptr;
    const Texture* picture = nullptr;
    float min[2], max[2];      // the quad, the target's pixels
    float uvMin[2], uvMax[2];  // of the picture
    int targetWidth = 0, targetHeight = 0;
    int shiftX = 0, shiftY = 0;
    int roomX = 0, roomY = 0, roomWidth = 0, roomHeight = 0;
};

struct RenderFrame {
    int screenWidth = 0, screenHeight = 0;  // drawable pixels
    Color clearColor = Color::Black();
    bool hasCamera = false;
    int viewport[4] = {0, 0, 0, 0};  // the camera's picture inside the screen
    Matrix4 view, projection, viewProjection;
    // The picture's projection carried on over the whole screen at the same scale: the same
    // point lands on the same pixel at the same depth, and the world goes on past the picture.
    Matrix4 wideViewProjection;
    Vector3 cameraPosition;
    Vector3 toLight{0, 1, 0};  // unit vector towards the light
    Color lightColor = Color::White();  // times intensity
    Color ambientColor{0.3f, 0.3f, 0.3f, 1};

    std::vector<DrawItem> items;
    std::vector<WorldVertex> dynamicVertices;
    std::vector<std::uint32_t> dynamicIndices;
    std::vector<OverlayVertex> overlayVertices;
    std::vector<OverlayBatch> overlayBatches;
    // The opaque insides of the overlay's untextured quads at full alpha (panels, button faces),
    // front to back, at their quads' depths, inside their clips; drawn (with a plain white texture)
    // before the world, they keep the world and the overlay quads below them from being shaded
    // there, and the quads' own drawing later leaves these pixels as they are. Empty when they
    // cover too little of the screen to be worth their draw call.
    std::vector<OverlayVertex> overlayOccluders;
    // The opaque parts of the kept pictures of overlay parts (OverlayCache) shown this frame:
    // like the occluders, and drawn just before them, they hide what lies under them; in batches
    // of one picture each, front to back.
    std::vector<OverlayVertex> overlayLayerOccluders;
    std::vector<OverlayBatch> overlayLayerOccluderBatches;
    // The kept pictures drawn again before this frame.
    std::vector<OverlayLayerDraw> overlayLayerDraws;
    // The pictures drawn into the atlas before them (two draw calls each).
    std::vector<OverlayAtlasDraw> overlayAtlasDraws;
    // The overlay quads the vertices were cut from: each has a depth of its own, the pieces of
    // one quad share it.
    std::size_t overlayQuads = 0;

    int DrawCalls() const {
        std::size_t layers = overlayLayerOccluderBatches.size();
        for (const OverlayLayerDraw& d : overlayLayerDraws) layers += d.batches.size();
        layers += 2 * overlayAtlasDraws.size();
        return static_cast<int>(items.size() + overlayBatches.size() + (overlayOccluders.empty() ? 0 : 1) + layers);
    }
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draws the frame into the back buffer; the window presents it.
    virtual void Draw(const RenderFrame& frame) = 0;
    // The whole drawable as last drawn, top row first; empty when there is nothing to read.
    // Waits for the GPU to finish the frame and reads it there and then.
    virtual Image CaptureScreen() { return {}; }
    // Starts reading the whole drawable as last drawn without waiting for the GPU: the pixels
    // are copied aside as the GPU gets to them, and taken with TakeCapture a frame or two later.
    // A ticket for TakeCapture, or 0 when this backend reads only at once (CaptureScreen).
    virtual std::uint64_t StartCapture() { return 0; }
    // The started capture's picture, top row first, as CaptureScreen would have given it; nullopt
    // while the GPU has not finished it, unless `wait`, which waits for it. Each ticket is taken
    // once; an unknown one gives an empty picture.
    virtual std::optional<Image> TakeCapture(std::uint64_t ticket, bool wait) {
        (void)ticket;
        (void)wait;
        return Image{};
    }
    // Nothing is shown: purely visual work (waves, animations of looks) may be skipped.
    virtual bool Presents() const { return true; }
    // After the first present, readies one more piece of drawing the frames so far did not need
    // (a program, or the machine code for a way of drawing), so that the frame which first needs
    // it pays nothing; call it once a frame while the frame has time to spare. Leaves the picture
    // as it is. False once there is nothing left to ready.
    virtual bool PrepareAhead() { return false; }
    // From the next frame on, counts how many times each pixel is shaded (every fragment that
    // passes the depth test, the overlay's included) and shows the count in place of the picture,
    // as Overdraw.h's heat picture; or stops. False when this backend cannot count (headless, or a
    // window without a stencil buffer).
    virtual bool SetCountOverdraw(bool on) { return !on; }
    // The last frame's count while counting, else nullptr.
    virtual const OverdrawCount* LastOverdraw() const { return nullptr; }
};

// No window and no GPU: frames are counted, nothing is drawn.
class HeadlessBackend final : public RenderBackend {
public:
    bool Presents() const override { return false; }
    void Draw(const RenderFrame& frame) override {
        ++frames_;
        // What waits for the GPU is let go as an upload would let it go.
        for (const OverlayBatch& b : frame.overlayBatches)
            if (b.texture && b.texture->KeptOnGpu()) b.texture->TakeParts();
        for (const DrawItem& item : frame.items)
            if (item.texture && item.texture->KeptOnGpu()) item.texture->TakeParts();
    }
    long long Frames() const { return frames_; }

private:
    long long frames_ = 0;
};

}  // namespace engine
