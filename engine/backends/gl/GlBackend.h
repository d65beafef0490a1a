// Draws RenderFrames with OpenGL 3.3 core or ES 3.0 (headers: Gl.h) into the current context's
// default framebuffer. The first frame compiles only the programs it draws with; the others,
// and the driver's machine code for the usual ways of drawing, are readied after the first
// present by PrepareAhead (on the driver's own threads where it offers parallel compiling).
// Meshes and textures are uploaded at their first draw and again when their version changes.
// The shaders are kept to what GLES 3.0 also offers, so the same sources serve phones with
// another prologue.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/RenderBackend.h"

namespace engine {

struct GlBackendConfig {
    // The shaders' prologue: "#version 300 es" with precision, else "#version 330 core". An ES
    // context always gets the ES one.
    bool gles = false;
};

class GlBackend final : public RenderBackend {
public:
    // Needs the GL context current on this thread (the window makes it so).
    explicit GlBackend(GlBackendConfig config = {});
    ~GlBackend() override;
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    void Draw(const RenderFrame& frame) override;
    Image CaptureScreen() override;
    // Through a pixel buffer and a fence: the GL copies the frame into the buffer as it finishes
    // it, and TakeCapture maps it once the fence has passed. Not in the browser, whose WebGL
    // cannot map a buffer for reading (CaptureScreen serves there).
    std::uint64_t StartCapture() override;
    std::optional<Image> TakeCapture(std::uint64_t ticket, bool wait) override;
    bool PrepareAhead() override;
    // Counts with the window's stencil buffer (WindowConfig::stencilBits).
    bool SetCountOverdraw(bool on) override;
    const OverdrawCount* LastOverdraw() const override;

    // Programs compiled and linked so far (for start-up checks).
    int CompiledPrograms() const;
    // Ways of drawing readied ahead by PrepareAhead, or drawn, so far (for start-up checks).
    int ReadiedLooks() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace engine
