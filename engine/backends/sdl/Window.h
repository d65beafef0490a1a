// The desktop window: an SDL2 window with an OpenGL 3.3 core context, or an OpenGL ES 3.0 one
// (always in the browser, where the window is the page's canvas); 4x multisampling on
// hardware GL that offers it, never on software GL; the event pump that feeds the engine's
// Input (mouse, touch, keyboard and game controllers, opened as they are plugged in; see
// InputMapping.h for what each key means) and pause state, and presenting. RunWindowed is the
// app's frame loop: events, Frame, present, pace.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/backends/sdl/InputMapping.h"
#include "engine/math/Vector.h"

namespace engine {

class Engine;

struct WindowConfig {
    std::string title;  // the application names its window
    int width = 540;   // window size in screen units (the drawable may be larger on high-DPI screens)
    int height = 960;
    bool resizable = true;
    bool hidden = false;
    int msaaSamples = 4;  // 0 for none; falls back silently when unavailable or when GL is software
    int stencilBits = 0;  // 8 to count overdraw (GlBackend::SetCountOverdraw); no multisampling then
    // An OpenGL ES 3.0 context in place of OpenGL 3.3 core: the browser's WebGL2, which a
    // desktop's GL can also offer (to try the ES shaders there).
#if defined(__EMSCRIPTEN__)
    bool gles = true;
#else
    bool gles = false;
#endif
    // Rasterizer threads of Mesa's software GL (llvmpipe), unless LP_NUM_THREADS already says;
    // 0 leaves its default of one per core. Hardware drivers ignore it.
    int softwareRasterThreads = 2;
    // From when the time to the first present is counted (default: when the window is made).
    std::optional<std::chrono::steady_clock::time_point> launchTime;
    // Called once a display has answered, before the window and its GL are made (most of the
    // time a window takes to open), with the process's environment as the window leaves it:
    // work of the caller's own may start on another thread then.
    std::function<void()> onDisplayAnswered;
};

// NoDisplay: nothing to show a window on (no X or Wayland display); SDL's offscreen, KMS and
// dummy drivers are not used for that unless SDL_VIDEODRIVER names them.
enum class WindowError { None, NoDisplay, VideoInitFailed, WindowCreateFailed, ContextCreateFailed };

class Window {
public:
    // Opens the window and makes its GL context current; check Error() afterwards.
    explicit Window(WindowConfig config = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowError Error() const { return error_; }
    bool IsOpen() const { return error_ == WindowError::None; }
    const std::string& ErrorText() const { return errorText_; }

    // Drawable pixels (the GL viewport), which differ from the window size on high-DPI screens.
    Vector2 DrawableSize() const;
    int MsaaSamples() const { return msaaSamples_; }
    // The context is OpenGL ES 3.0 (WindowConfig::gles).
    bool Gles() const { return gles_; }

    // Applies the engine's VSyncCount (0 off, 1 every refresh, ...).
    void ApplyVSync(int count);
    // Reads all pending events into the engine's Input and pause state and writes the screen
    // size; with `waitMs` > 0 first sleeps until an event comes, at most that long. Returns
    // false once the window was asked to close.
    bool PollEvents(Engine& engine, int waitMs = 0);
    // Hidden or minimised: the application is in the background (the engine is told through
    // SetApplicationPaused when this changes) and there is nothing to draw for.
    bool InBackground() const { return minimised_ || hidden_; }
    bool QuitRequested() const { return quit_; }
    // Shows the frame drawn; the first call logs "first frame presented after N ms".
    void Present();
    // Hands the frame drawn so far to the GL to finish while the caller waits for the time to
    // present it (software GL rasterizes on its own threads meanwhile).
    void Flush();
    // Milliseconds from launch to the first present, or -1 before it.
    double FirstPresentMs() const { return firstPresentMs_; }

private:
    struct Sdl;
    std::unique_ptr<Sdl> sdl_;
    WindowError error_ = WindowError::None;
    std::string errorText_;
    int msaaSamples_ = 0;
    bool gles_ = false;
    bool quit_ = false;
    bool tapHeld_ = false;  // Space or a controller's A pressed the pointer at the centre
    PointerMapping pointer_;
    bool minimised_ = false;
    bool hidden_ = false;
    bool videoStarted_ = false;
    double firstPresentMs_ = -1;
    std::chrono::steady_clock::time_point launch_;
    int vsync_ = -2;
};

// The frame loop: until the window closes, the engine asks to quit or `stop` answers true:
// poll events, run one frame with the measured wall time, present, then sleep until the next
// frame is due at the engine's TargetFrameRate (vsync as its VSyncCount). The caller calls
// engine.Shutdown() afterwards (it flushes the settings store). Returns frames run.
long long RunWindowed(Engine& engine, Window& window, const std::function<bool()>& stop = {});

}  // namespace engine
