#include "engine/backends/sdl/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "engine/backends/gl/Gl.h"
#include "engine/backends/sdl/InputMapping.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/FramePacer.h"

namespace engine {

struct Window::Sdl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool controllersStarted = false;
    std::vector<SDL_GameController*> controllers;  // open, as they were plugged in
};

namespace {
#if defined(__EMSCRIPTEN__)
constexpr bool kInBrowser = true;
#else
constexpr bool kInBrowser = false;
#endif

// Mesa's llvmpipe and softpipe, SwiftShader, Apple's and Microsoft's fallbacks.
bool IsSoftwareRenderer(const char* renderer) {
    if (!renderer) return false;
    std::string r = renderer;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software", "GDI Generic"})
        if (r.find(name) != std::string::npos) return true;
    return false;
}

// The drivers that put a window on a screen somebody looks at (the browser's canvas among
// them); SDL would otherwise carry on with its offscreen or KMS driver and run a game nobody sees.
bool ShowsOnADesktop(const char* driver) {
    if (!driver) return false;
    std::string d = driver;
    for (const char* name : {"x11", "wayland", "windows", "cocoa", "emscripten"})
        if (d == name) return true;
    return false;
}

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// OpenGL 3.3 core, or OpenGL ES 3.0 (WebGL2 in the browser).
void SetGlAttributes(int samples, int stencilBits, bool gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencilBits);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

// The GL driver keeps a few allocations for the life of the process, and leak checks name the
// library they came from only if it is still loaded at exit; the driver is unloaded with the
// last context. Sanitizer builds keep it loaded, so that their suppressions can name it.
#if defined(__SANITIZE_ADDRESS__)
void KeepGlDriverLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.ends_with("_dri.so")) static_cast<std::vector<std::string>*>(out)->emplace_back(name);
            return 0;
        },
        &drivers);
    // A second reference that is never given back, and a library that can no longer go.
    for (const std::string& d : drivers) dlopen(d.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void KeepGlDriverLoaded() {}
#endif
}  // namespace

Window::Window(WindowConfig config) : sdl_(std::make_unique<Sdl>()) {
    launch_ = config.launchTime.value_or(std::chrono::steady_clock::now());
    // llvmpipe wakes every rasterizer thread for each frame and waits for the last of them: on a
    // many-core machine that costs more CPU than a window this size needs (two threads hold
    // 120 fps here at about 75% of the CPU that one per core takes). It must be set before the
    // first context is made, and is only set here when the user has not chosen.
    if (config.softwareRasterThreads > 0)
        setenv("LP_NUM_THREADS", std::to_string(config.softwareRasterThreads).c_str(), /*overwrite=*/0);
    // Touches are read as touches and the mouse as the mouse: SDL makes up neither from the
    // other (and PointerMapping ignores what it makes up if the environment asks it to).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A driver the user names in SDL_VIDEODRIVER is taken as asked for, whatever it is.
    const bool driverChosen = EnvSet("SDL_VIDEODRIVER");
#ifdef __EMSCRIPTEN__
    // The web build draws in its page's canvas; under node there is no page at all.
    if (!EM_ASM_INT({ return typeof document != 'undefined'; })) {
        error_ = WindowError::NoDisplay;
        errorText_ = "there is no page to draw in (the web build runs under node)";
        return;
    }
#elif defined(__unix__) && !defined(__APPLE__)
    if (!driverChosen && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) {
        error_ = WindowError::NoDisplay;
        errorText_ = "DISPLAY and WAYLAND_DISPLAY are not set";
        return;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = WindowError::VideoInitFailed;
        errorText_ = SDL_GetError();
        Log().error("window: SDL video init failed: {}", errorText_);
        return;
    }
    videoStarted_ = true;
    // Controllers are a comfort, not a need: without them the game plays on keys and pointer.
    // Those already plugged in arrive as "added" events with the first poll.
    sdl_->controllersStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!sdl_->controllersStarted) Log().info("window: no game controllers: {}", SDL_GetError());
    if (!driverChosen && !ShowsOnADesktop(SDL_GetCurrentVideoDriver())) {
        error_ = WindowError::NoDisplay;
        std::string asked;
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            if (EnvSet(name)) asked += (asked.empty() ? "" : ", ") + std::string(name) + "=" + std::getenv(name);
        errorText_ = (asked.empty() ? std::string("no display is set") : asked + " did not answer") +
                     "; SDL offered only its '" + SDL_GetCurrentVideoDriver() + "' driver";
        return;
    }
    if (config.onDisplayAnswered) config.onDisplayAnswered();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    // Software GL (virtual displays, CI) pays for every sample on the CPU, in time, memory and
    // start-up (a multisampled visual costs ~100 ms more to open on llvmpipe): no multisampling
    // there. Which GL we have shows only once a context exists, so the window opens first
    // without samples and hidden; on hardware it is opened again with them.
    const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (software && *software && *software != '0') config.msaaSamples = 0;
    // A count a pixel, not one a sample.
    if (config.stencilBits > 0) config.msaaSamples = 0;
    auto open = [&](int samples, bool hidden) {
        SetGlAttributes(samples, config.stencilBits, config.gles);
        sdl_->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        config.width, config.height,
                                        flags | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN));
        if (sdl_->window) sdl_->context = SDL_GL_CreateContext(sdl_->window);
        msaaSamples_ = sdl_->context ? samples : 0;
        return sdl_->context != nullptr;
    };
    auto discard = [&] {
        if (sdl_->context) SDL_GL_DeleteContext(sdl_->context);
        if (sdl_->window) SDL_DestroyWindow(sdl_->window);
        sdl_->context = nullptr;
        sdl_->window = nullptr;
    };
    const bool wantsSamples = config.msaaSamples > 0;
    if (kInBrowser) {
        // A canvas keeps the context it was first given, and the browser does not name its GL:
        // the window is made once, with the samples asked for.
        open(config.msaaSamples, config.hidden);
    } else if (open(0, config.hidden || wantsSamples) && wantsSamples) {
        SDL_GL_MakeCurrent(sdl_->window, sdl_->context);
        if (IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))) {
            if (!config.hidden) SDL_ShowWindow(sdl_->window);
        } else {
            discard();
            if (!open(config.msaaSamples, config.hidden)) {
                discard();
                open(0, config.hidden);
            }
        }
    }
    if (!sdl_->window) {
        error_ = WindowError::WindowCreateFailed;
        errorText_ = SDL_GetError();
        Log().error("window: cannot create the window: {}", errorText_);
        return;
    }
    if (!sdl_->context) {
        error_ = WindowError::ContextCreateFailed;
        errorText_ = SDL_GetError();
        Log().error("window: cannot create an {} context: {}", config.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core",
                    errorText_);
        return;
    }
    SDL_GL_MakeCurrent(sdl_->window, sdl_->context);
    hidden_ = config.hidden;
    KeepGlDriverLoaded();
    gles_ = config.gles;
    if (msaaSamples_ > 0) gl::EnableMultisample();
    Log().debug("window: GL {} on {}, {}x MSAA", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), msaaSamples_);
}

Window::~Window() {
    if (sdl_->context) SDL_GL_DeleteContext(sdl_->context);
    if (sdl_->window) SDL_DestroyWindow(sdl_->window);
    for (SDL_GameController* c : sdl_->controllers) SDL_GameControllerClose(c);
    if (sdl_->controllersStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vector2 Window::DrawableSize() const {
    if (!sdl_->window) return {};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl_->window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::ApplyVSync(int count) {
    // The browser presents at its animation frames whatever is asked (and SDL's swap interval
    // there would change how the browser times its loop).
    if (kInBrowser || count == vsync_ || !sdl_->context) return;
    vsync_ = count;
    if (SDL_GL_SetSwapInterval(count > 0 ? 1 : 0) != 0 && count > 0) Log().info("window: vsync unavailable");
}

bool Window::PollEvents(Engine& engine, int waitMs) {
    Input& input = engine.GetInput();
    Vector2 drawable = DrawableSize();
    input.SetScreenSize(drawable);
    int winW = 1, winH = 1;
    if (sdl_->window) SDL_GetWindowSize(sdl_->window, &winW, &winH);
    const Vector2 window{static_cast<float>(winW), static_cast<float>(winH)};
    Vector2 centre = drawable * 0.5f;
    if (tapHeld_) {
        // Space and a controller's A tap: pressed for one frame, released in the next.
        input.ReleasePointer(centre);
        tapHeld_ = false;
    }
    auto act = [&](const ButtonMeaning& m) {
        if (m.key) input.PressKey(*m.key);
        // (a pointer already held by the mouse or a finger is not pressed again)
        if (m.tap && !pointer_.Held() && !tapHeld_) {
            input.PressPointer(centre);
            tapHeld_ = true;
        }
    };
    // Going to the background and coming back are told to the engine once each, whichever of
    // the window's events (hidden, minimised, restored, shown) come and in whatever order.
    auto setBackground = [&](bool& flag, bool value) {
        bool was = InBackground();
        flag = value;
        if (InBackground() != was) engine.SetApplicationPaused(InBackground());
    };
    SDL_Event e;
    bool got = waitMs > 0 ? SDL_WaitEventTimeout(&e, waitMs) != 0 : SDL_PollEvent(&e) != 0;
    for (; got; got = SDL_PollEvent(&e) != 0) {
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION:
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                pointer_.Apply(e, window, drawable, input);
                break;
            case SDL_MOUSEWHEEL: {
                float y = static_cast<float>(e.wheel.y);
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
                input.Scroll(y);
                break;
            }
            case SDL_KEYDOWN:
                if (!e.key.repeat) act(MeaningOfKeyboardKey(e.key.keysym.sym));
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                act(MeaningOfControllerButton(e.cbutton.button, input.FocusShown()));
                break;
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                    sdl_->controllers.push_back(c);
                    Log().info("window: game controller \"{}\" connected", SDL_GameControllerName(c));
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                std::erase_if(sdl_->controllers, [&](SDL_GameController* c) {
                    SDL_Joystick* j = SDL_GameControllerGetJoystick(c);
                    if (j && SDL_JoystickInstanceID(j) != e.cdevice.which) return false;
                    Log().info("window: game controller \"{}\" disconnected", SDL_GameControllerName(c));
                    SDL_GameControllerClose(c);
                    return true;
                });
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                        setBackground(minimised_, true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        setBackground(minimised_, false);
                        break;
                    case SDL_WINDOWEVENT_HIDDEN:
                        setBackground(hidden_, true);
                        break;
                    case SDL_WINDOWEVENT_SHOWN:
                        setBackground(hidden_, false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        engine.SetApplicationPaused(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (!InBackground()) engine.SetApplicationPaused(false);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        input.SetScreenSize(DrawableSize());
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
    return !quit_;
}

void Window::Flush() {
    if (sdl_->window) glFlush();
}

void Window::Present() {
    if (!sdl_->window) return;
    SDL_GL_SwapWindow(sdl_->window);
    if (firstPresentMs_ < 0) {
        firstPresentMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - launch_).count();
        Log().info("first frame presented after {} ms", static_cast<long long>(firstPresentMs_ + 0.5));
    }
}

long long RunWindowed(Engine& engine, Window& window, const std::function<bool()>& stop) {
    FramePacer pacer;
    long long frames = 0;
    auto last = std::chrono::steady_clock::now();
    bool first = true;
    while (window.PollEvents(engine) && !engine.QuitRequested() && !(stop && stop())) {
        auto now = std::chrono::steady_clock::now();
        // The first frame counts as one frame at the target rate, not the start-up time.
        float dt = first ? 1.0f / static_cast<float>(engine.TargetFrameRate() > 0 ? engine.TargetFrameRate() : 60)
                         : std::chrono::duration<float>(now - last).count();
        first = false;
        last = now;
        window.ApplyVSync(engine.VSyncCount());
        engine.Frame(dt);
        // While paused in the background there is nothing to show: a slow loop saves power.
        pacer.SetTargetFrameRate(engine.ApplicationPaused() ? 10 : engine.TargetFrameRate());
        // Presented when due, not when drawn: the GL finishes the frame during the wait.
        window.Flush();
        pacer.Wait();
        window.Present();
        ++frames;
    }
    return frames;
}

}  // namespace engine
