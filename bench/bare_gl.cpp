// The baseline the game's window is measured against: a bare SDL2 + OpenGL 3.3 core window of
// 540x960 that only clears and presents at 120 frames per second, paced by sleeping like the
// game's loop. Prints the time to the first present, frames, late frames (gaps of more than one
// and a half intervals, as the game counts them) and the longest gap, CPU cores and peak RSS.
// With --triangle it also draws one small triangle with the simplest shader program each frame:
// the floor of what any shaded drawing costs on this GL (compiling, JIT, driver memory).
// With --layers N it blends N translucent quads over the whole window each frame instead: the
// floor of a full-window layer (a dark panel, a fade, the sky behind the picture) on this GL.
// N may have a fraction: the last quad then covers that share of the window's height, so that
// "--layers 2.32" shades as many pixels as a screen that shades its pixels 2.32 times on average.
// --textured makes each layer's fragment read its colour from a texture (one fetch, linear
// filtering, about one texel a pixel, as the overlay's pictures), --opaque F draws the first F
// layers' worth unblended: together, the floor of that much fill drawn as a screen draws it.
// --unpaced presents as fast as it can instead of 120 times a second: the most frames per second
// this GL allows for what is drawn.
// Usage: bare_gl [seconds=5] [--triangle | --layers N [--textured] [--opaque F]] [--unpaced]
//
// The web build makes it a page of its own (build/web/bare-page, bench/web/bare.html): the same
// program over an OpenGL ES 3.0 context (WebGL2), its frames handed to the browser's
// animation frames as the game's are; the page's address gives the arguments (?triangle), and
// "first frame presented" is logged when the first frame's swap returns, as the game logs it.
#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#include <emscripten.h>
#else
#include <epoxy/gl.h>
#endif
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}
#if defined(__EMSCRIPTEN__)
#define BARE_GLSL "#version 300 es\nprecision mediump float;\n"
#else
#define BARE_GLSL "#version 330 core\n"
#endif
const char* kVs = BARE_GLSL R"(
layout(location = 0) in vec2 aPosition;
void main() { gl_Position = vec4(aPosition, 0.0, 1.0); }
)";
const char* kFs = BARE_GLSL R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.6, 0.2, 1.0); }
)";
const char* kLayerFs = BARE_GLSL R"(
out vec4 fragColor;
void main() { fragColor = vec4(0.0, 0.0, 0.0, 0.05); }
)";
const char* kTexturedVs = BARE_GLSL R"(
layout(location = 0) in vec2 aPosition;
out vec2 vUv;
void main() {
    vUv = aPosition * vec2(540.0 / 512.0, 960.0 / 512.0) * 0.5 + 0.5;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";
const char* kTexturedFs = BARE_GLSL R"(
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vec4(1.0, 1.0, 1.0, 0.05); }
)";

// A 512 x 512 picture of soft stripes, wrapping: every fetch reads texels that differ.
GLuint MakeTexture() {
    constexpr int kSize = 512;
    std::vector<unsigned char> px(static_cast<std::size_t>(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            unsigned char* p = &px[(static_cast<std::size_t>(y) * kSize + x) * 4];
            p[0] = static_cast<unsigned char>(x * 7 + y);
            p[1] = static_cast<unsigned char>(y * 5);
            p[2] = static_cast<unsigned char>((x ^ y) & 0xFF);
            p[3] = 255;
        }
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}

// One triangle a tenth of the window across, or (layer) two covering the whole window, with
// its program: the vertex array stays bound.
GLuint MakeShape(bool layer, bool textured = false) {
    auto compile = [](GLenum type, const char* src) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint program = glCreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, textured ? kTexturedVs : kVs),
           fs = compile(GL_FRAGMENT_SHADER, textured ? kTexturedFs : layer ? kLayerFs : kFs);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    const float triangle[] = {-0.1f, -0.1f, 0.1f, -0.1f, 0.0f, 0.1f};
    const float window[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (layer) glBufferData(GL_ARRAY_BUFFER, sizeof window, window, GL_STATIC_DRAW);
    else glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    return program;
}
}  // namespace

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const auto launch = Clock::now();
    double seconds = 5.0;
    bool triangle = false, textured = false, paced = true;
    double layers = 0, opaque = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--triangle") == 0) triangle = true;
        else if (std::strcmp(argv[i], "--textured") == 0) textured = true;
        else if (std::strcmp(argv[i], "--unpaced") == 0) paced = false;
        else if (std::strcmp(argv[i], "--layers") == 0 && i + 1 < argc) layers = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--opaque") == 0 && i + 1 < argc) opaque = std::atof(argv[++i]);
        else seconds = std::atof(argv[i]);
    }
    opaque = std::clamp(opaque, 0.0, layers);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
#if defined(__EMSCRIPTEN__)
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bare_gl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "window/context: %s\n", SDL_GetError());
        return 1;
    }
#if !defined(__EMSCRIPTEN__)
    SDL_GL_SetSwapInterval(0);  // (the browser paces its animation frames itself)
#endif
    const GLuint program = layers > 0 ? MakeShape(true, textured) : triangle ? MakeShape(false) : 0;
    if (layers > 0) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (textured) glBindTexture(GL_TEXTURE_2D, MakeTexture());
    }
    // The window's quad over the band of its height from `from` to `to` (shares, from the bottom),
    // kept to the band by the scissor.
    auto drawBand = [&](double from, double to, bool blended) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        const int y0 = static_cast<int>(from * h + 0.5), y1 = static_cast<int>(to * h + 0.5);
        if (y1 <= y0) return;
        if (blended) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, y0, w, y1 - y0);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDisable(GL_SCISSOR_TEST);
    };
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 120));
    auto next = Clock::now();
    double firstPresentMs = -1;
    long long frames = 0, late = 0;
    double longestGapMs = 0;
    auto lastPresent = Clock::now();
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    bool running = true;
    // One frame drawn and presented; false once the program is to end.
    auto frame = [&]() {
        if (!running || std::chrono::duration<double>(Clock::now() - start).count() >= seconds) return false;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        glViewport(0, 0, w, h);
        glClearColor(0.25f, 0.63f, 0.86f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (program) {
            glUseProgram(program);
            if (layers > 0) {
                // Layer by layer, the opaque share first (as a screen's opaque panels go first);
                // a layer the opaque share ends in is opaque below that point, blended above.
                for (double at = 0; at < layers - 1e-6; at += 1) {
                    const double layer = std::min(layers - at, 1.0);
                    const double o = std::clamp(opaque - at, 0.0, layer);
                    drawBand(0, o, false);
                    drawBand(o, layer, true);
                }
            } else
                glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        SDL_GL_SwapWindow(window);
        ++frames;
        const auto presented = Clock::now();
        if (frames >= 3) {  // (the gap before the second frame is the first frame's own making)
            const double gapMs = std::chrono::duration<double, std::milli>(presented - lastPresent).count();
            longestGapMs = std::max(longestGapMs, gapMs);
            if (gapMs > 1.5 * 1000 / 120) ++late;
        }
        lastPresent = presented;
        if (firstPresentMs < 0) {
            firstPresentMs = std::chrono::duration<double, std::milli>(Clock::now() - launch).count();
#if defined(__EMSCRIPTEN__)
            std::printf("first frame presented after %.1f ms\n", firstPresentMs);
            std::fflush(stdout);
#endif
        }
        return true;
    };
    auto report = [&]() {
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = CpuSeconds() - cpuStart;
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
#if !defined(__EMSCRIPTEN__)
        std::printf("first frame presented after %.1f ms\n", firstPresentMs);
#endif
        std::printf("frames %lld in %.2f s (%.1f fps)\n", frames, wall, frames / wall);
        std::printf("late frames %lld, longest gap %.1f ms\n", late, longestGapMs);
        std::printf("cpu cores used %.3f\n", cpu / wall);
        std::printf("peak rss %ld KiB\n", u.ru_maxrss);
    };
#if defined(__EMSCRIPTEN__)
    // The browser calls each frame at its animation frame, as it does the game's.
    struct Loop {
        decltype(frame)* frame;
        decltype(report)* report;
    } loop{&frame, &report};
    (void)interval;
    (void)paced;
    (void)next;
    emscripten_set_main_loop_arg(
        [](void* arg) {
            auto* l = static_cast<Loop*>(arg);
            if (!(*l->frame)()) {
                (*l->report)();
                emscripten_cancel_main_loop();
            }
        },
        &loop, 0, /*simulate_infinite_loop=*/1);
#else
    while (frame()) {
        next += interval;
        auto now = Clock::now();
        if (paced && now < next)
            std::this_thread::sleep_until(next);
        else
            next = now;
    }
    report();
#endif
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
