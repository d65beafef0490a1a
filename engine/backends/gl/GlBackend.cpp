#include "engine/backends/gl/GlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/backends/gl/Gl.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// The world shader. Lit materials are lit at the vertices (diffuse, a specular highlight and a
// rim), and each pixel only applies those terms to its texture: software GL shades every pixel
// on the CPU, and the water alone covers half the screen. Unlit materials go through the same
// program with uLit off: a diffuse of one and no specular give their colour back unchanged, and
// one program in place of two is one less to compile and to make machine code of at start-up.
const char* kWorldVs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform bool uLit;
out vec2 vUv;
out vec4 vColor;
out vec3 vDiffuse;   // what multiplies the albedo
out vec3 vSpecular;  // what is added to it
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * world;
    if (!uLit || dot(aNormal, aNormal) == 0.0) {  // no normal: an unlit item among lit ones
        vDiffuse = vec3(1.0);
        vSpecular = vec3(0.0);
        return;
    }
    vec3 v = normalize(uCameraPos - world.xyz);
    vec3 n = normalize(uNormalMatrix * aNormal);
    float nv = dot(n, v);
    if (nv < 0.0) {  // two-sided: thin shapes are lit on the side we see
        n = -n;
        nv = -nv;
    }
    float diffuse = max(dot(n, uToLight), 0.0);
    vec3 h = normalize(uToLight + v);
    // (n.h)^48 by squaring: x^16 * x^32.
    float s1 = max(dot(n, h), 0.0);
    float s2 = s1 * s1;
    float s4 = s2 * s2;
    float s8 = s4 * s4;
    float s16 = s8 * s8;
    float r = 1.0 - nv;
    vDiffuse = uAmbient + uLightColor * diffuse + vec3(r * r * r * 0.15);
    vSpecular = uLightColor * (s16 * s16 * s16 * 0.35);
}
)";

const char* kWorldFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vDiffuse;
in vec3 vSpecular;
uniform sampler2D uTexture;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 base = texture(uTexture, vUv) * uColor * vColor;
#else
    vec4 base = uColor * vColor;
#endif
    // Colours are authored in sRGB: light them in linear space and convert back. Gamma 2
    // (a square and a square root) stands in for 2.2: the difference does not show, and
    // pow() per pixel is what software GL spends most of its time on. Unlit, the square root
    // of the square gives the colour back exactly.
    vec3 lit = base.rgb * base.rgb * vDiffuse + vSpecular;
    fragColor = vec4(sqrt(lit), base.a);
}
)";

const char* kOverlayVs = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aCentre;
layout(location = 4) in vec2 aHalfSize;
layout(location = 5) in float aRadius;
layout(location = 6) in float aDepth;
uniform mat4 uProjection;
out vec2 vUv;
#ifdef PICTURE
out vec2 vPixel;
#endif
// The same at every corner of a quad: not interpolated, which software GL pays for per pixel.
flat out vec4 vColor;
flat out vec2 vCentre;
flat out vec2 vHalfSize;
flat out float vRadius;
void main() {
    vUv = aUv;
#ifdef PICTURE
    vPixel = aPosition;
#endif
    vColor = aColor;
    vCentre = aCentre;
    vHalfSize = aHalfSize;
    vRadius = aRadius;
    gl_Position = vec4((uProjection * vec4(aPosition, 0.0, 1.0)).xy, aDepth * 2.0 - 1.0, 1.0);
}
)";

const char* kOverlayFs = R"(
in vec2 vUv;
#ifdef PICTURE
in vec2 vPixel;
#endif
flat in vec4 vColor;
flat in vec2 vCentre;
flat in vec2 vHalfSize;
flat in float vRadius;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    if (vRadius > 0.0) {
        // Signed distance to the rounded rectangle, one pixel of soft edge (the overlay is drawn
        // over the whole window, so a pixel's window position is its position in the overlay).
        // Drawing into a kept picture the position comes from the vertices: there software GL's
        // gl_FragCoord was found not to be the picture's own pixel (the corners came out as if
        // measured from the window's top).
#ifdef PICTURE
        vec2 q = abs(vPixel - vCentre) - vHalfSize + vec2(vRadius);
#else
        vec2 q = abs(gl_FragCoord.xy - vCentre) - vHalfSize + vec2(vRadius);
#endif
        float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - vRadius;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    fragColor = c;
}
)";

// World programs come with a texture or without: sampling costs software GL more than the
// lighting, and most of the scene (the water, the hoops) has no texture. Where the GL offers
// separate stages the two share one vertex stage: software GL makes machine code for each
// vertex stage at its first draw, as much as for a fragment stage, and the first frame draws
// with both.
// The overlay's quads drawn into a kept picture of a layer (OverlayCache) have a program of their own.
enum ProgramId { kWorld, kWorldPlain, kOverlay, kOverlayPicture, kProgramCount };
const char* const kProgramNames[kProgramCount] = {"world", "plain world", "overlay", "overlay picture"};

bool IsWorld(ProgramId p) { return p == kWorld || p == kWorldPlain; }

struct Program {
    GLuint id = 0;          // 0: not started; with separate stages, a world program's fragment stage
    GLuint vs = 0, fs = 0;  // while it links
    GLuint pipeline = 0;    // with separate stages: the shared vertex stage and this fragment stage
    bool ready = false;     // linked, its uniforms found
    GLint model = -1, viewProj = -1, normalMatrix = -1, color = -1, toLight = -1, lightColor = -1, ambient = -1,
          cameraPos = -1, texture = -1, projection = -1, lit = -1;
};

// Software GL makes machine code for a program at the first draw with each blending and each
// kind of texture it samples, not when the program is linked: a "look" is one of those. What of a
// texture counts: filtering, wrapping and whether each side is a power of two.
// The overlay's own blending counts as blended, its occluders (drawn unblended, writing depth) as opaque.
// A kept picture of a layer is blended as premultiplied.
enum BlendId { kOpaque, kBlended, kAdditive, kPremultiplied, kBlendCount };
constexpr int kNoSampler = 0, kWhiteSampler = 1, kSamplerCount = 2 + 16;

constexpr int Sampler(bool smooth, bool repeat, bool powerOfTwoWide, bool powerOfTwoHigh) {
    return 2 + (smooth ? 1 : 0) + (repeat ? 2 : 0) + (powerOfTwoWide ? 4 : 0) + (powerOfTwoHigh ? 8 : 0);
}

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

int SamplerOf(const Texture* t) {
    if (!t || t->Empty()) return kWhiteSampler;
    return Sampler(t->smooth, t->repeat, PowerOfTwo(t->Width()), PowerOfTwo(t->Height()));
}

struct Look {
    ProgramId program;
    BlendId blend;
    int sampler;
};

constexpr int LookIndex(const Look& l) {
    return (static_cast<int>(l.program) * kBlendCount + static_cast<int>(l.blend)) * kSamplerCount + l.sampler;
}
constexpr int kLookCount = static_cast<int>(kProgramCount) * kBlendCount * kSamplerCount;

// The looks this engine's materials and pictures usually come in, readied after the first present
// in the order a screen fading in over the scene tends to need them: the overlay's white panels,
// its smooth images (wrapping by default, of any size) and text pictures drawn pixel for pixel,
// a plain fading panel in the world, particles; then the world's usual materials, for a scene
// whose first frame did not show them. Each costs a few tenths of a millisecond from the shader
// cache and a late frame without one, whether readied here or at its first draw, so only looks
// that get drawn belong here; one missing costs only its first draw, as any look did before.
constexpr Look kLooksAhead[] = {
    {kOverlay, kBlended, kWhiteSampler},
    {kOverlay, kOpaque, kWhiteSampler},  // a screen's panels once they have faded in
    {kOverlay, kBlended, Sampler(true, true, false, false)},
    {kOverlay, kBlended, Sampler(true, true, true, true)},
    {kOverlay, kBlended, Sampler(true, false, false, false)},
    {kWorldPlain, kBlended, kNoSampler},
    {kOverlay, kBlended, Sampler(false, false, false, false)},
    {kOverlay, kBlended, Sampler(true, true, false, true)},
    {kOverlay, kBlended, Sampler(true, true, true, false)},
    {kOverlay, kBlended, Sampler(true, false, true, true)},
    {kOverlay, kBlended, Sampler(false, false, true, false)},  // text a power of two wide, or high
    {kOverlay, kBlended, Sampler(false, false, false, true)},
    {kWorld, kAdditive, Sampler(true, false, true, true)},
    {kWorldPlain, kOpaque, kNoSampler},
    {kWorld, kOpaque, Sampler(true, true, true, true)},
    {kWorld, kBlended, Sampler(true, true, true, true)},
    {kWorld, kAdditive, Sampler(true, true, true, true)},
    {kWorld, kBlended, Sampler(true, false, false, false)},
    // A scroll view's kept picture (the shop's grid): its quads drawn into it (the atlas, the
    // images), then the picture shown pixel for pixel, its opaque parts and the rest premultiplied.
    {kOverlayPicture, kBlended, Sampler(true, false, true, true)},
    {kOverlayPicture, kBlended, Sampler(true, true, false, false)},
    {kOverlayPicture, kBlended, Sampler(true, true, true, true)},
    {kOverlayPicture, kBlended, Sampler(true, false, false, false)},  // drawn while its grid settles
    {kOverlay, kOpaque, Sampler(false, false, false, false)},
    {kOverlay, kPremultiplied, Sampler(false, false, false, false)},
    // A small icon standing still drawn once into the overlay atlas (DrawIntoAtlas): unblended,
    // from its own smooth, wrapping, mipmapped texture, a power of two a side (the home
    // screen's) or not (the shop's).
    {kOverlayPicture, kOpaque, Sampler(true, true, true, true)},
    {kOverlayPicture, kOpaque, Sampler(true, true, false, false)},
};

// The values one of a program's uniforms holds, as last sent: the same value is not sent again
// (software GL checks and copies each one it is given). Nothing is held at first.
template <int N>
struct SentValue {
    float held[N];
    bool any = false;
    // Whether `v` differs from what is held; it is held from now on.
    bool Differs(const float* v) {
        if (any && std::equal(v, v + N, held)) return false;
        std::copy(v, v + N, held);
        any = true;
        return true;
    }
};

// The world programs' uniforms that are set per frame or per item.
struct SentUniforms {
    SentValue<16> viewProj, model;
    SentValue<4> color;
    SentValue<3> toLight, lightColor, ambient, cameraPos;
    SentValue<1> lit;
};

struct Resident {
    const void* owner = nullptr;
    std::uint64_t lastFrame = 0;
    // A texture kept on the GPU alone: its copy here is the only one, kept while it lives.
    bool keptOnGpu = false;
    std::weak_ptr<const void> lifetime;
    GLuint vbo = 0, ibo = 0;  // meshes only
    GLsizei indexCount = 0;
    std::size_t vboBytes = 0, iboBytes = 0;  // storage the buffers hold
};

// Writes `bytes` into the bound buffer: in place when its storage is big enough, so a mesh
// that changes every frame (the waves) does not make the driver find fresh memory each time.
void Upload(GLenum target, std::size_t& capacity, std::size_t bytes, const void* data, GLenum usage) {
    if (bytes <= capacity && capacity > 0) {
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
        return;
    }
    capacity = std::max(bytes, capacity * 2);
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, usage);
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

void SetupWorldAttributes() {
    const auto stride = static_cast<GLsizei>(sizeof(WorldVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(WorldVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(WorldVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(WorldVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(WorldVertex, color)));
}

void SetupOverlayAttributes() {
    const auto stride = static_cast<GLsizei>(sizeof(OverlayVertex));
    auto attr = [&](GLuint i, GLint n, std::size_t off) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(off));
    };
    attr(0, 2, offsetof(OverlayVertex, position));
    attr(1, 2, offsetof(OverlayVertex, uv));
    attr(2, 4, offsetof(OverlayVertex, color));
    attr(3, 2, offsetof(OverlayVertex, centre));
    attr(4, 2, offsetof(OverlayVertex, halfSize));
    attr(5, 1, offsetof(OverlayVertex, radius));
    attr(6, 1, offsetof(OverlayVertex, depth));
}

// The overlay's quads lie at the front of the depth range, in front of the world, and its
// occluders hide the world under them. The world keeps the whole range, so its depths stay as they
// were (squeezed behind the overlay's, touching surfaces came out the other way round at a few
// pixels): the front 2^-12 is what lies within 1.00025 times the near clip distance, where nothing
// of a scene stands. Its 4096 depths of 24 bits are four apart for each of kMostOrderedQuads quads,
// so no two of them round to one.
constexpr double kOverlayDepthSpan = 1.0 / 4096;
constexpr std::size_t kMostOrderedQuads = 1024;

}  // namespace

struct GlBackend::State {
    GlBackendConfig config;
    Program programs[kProgramCount];
    SentUniforms sent[kProgramCount];
    std::unordered_map<GLuint, Resident> textures;
    std::unordered_map<GLuint, GLuint> targetFramebuffers;  // by the name of the texture they draw into
    std::unordered_map<GLuint, Resident> meshes;
    GLuint white = 0;
    GLuint dynamicVao = 0, dynamicVbo = 0, dynamicIbo = 0;
    GLuint overlayVao = 0, overlayVbo = 0;
    std::size_t dynamicVboBytes = 0, dynamicIboBytes = 0, overlayVboBytes = 0;
    std::uint64_t frame = 0;
    // Rows turned upside down for upload, and the smaller levels made from them: what a large
    // picture needed is given back after its upload (the GL keeps its own copy), so the
    // process does not hold the largest picture's size twice over for the rest of its life.
    std::vector<std::uint8_t> flipped, mip;
    static constexpr std::size_t kScratchKept = 256 * 1024;
    void GiveBackLargeScratch() {
        if (flipped.capacity() > kScratchKept) std::vector<std::uint8_t>().swap(flipped);
        if (mip.capacity() > kScratchKept) std::vector<std::uint8_t>().swap(mip);
    }
    std::vector<Texture::Region> regions;
    std::vector<WorldVertex> staging;
    int lastWidth = 0, lastHeight = 0;
    bool parallelCompile = false;  // GL_KHR_parallel_shader_compile: links run on the driver's threads
    bool separateStages = false;   // GL_ARB_separate_shader_objects: the world's vertex stage is shared
    Program worldVertex;           // that shared stage
    bool aheadStarted = false;
    std::size_t nextAhead = 0;  // into kLooksAhead
    std::bitset<kLookCount> drawn;
    std::unique_ptr<Texture> standIns[kSamplerCount];
    std::unique_ptr<Texture> whiteStandIn;  // for untextured items in the textured program
    GLuint unseenWorldVao = 0, unseenWorldVbo = 0, unseenWorldIbo = 0;
    GLuint unseenOverlayVao = 0, unseenOverlayVbo = 0;
    GLuint unseenTarget = 0, unseenTargetFbo = 0;  // UnseenTarget
    // Counting overdraw: the stencil buffer adds one at each fragment that passes the depth test.
    bool countOverdraw = false;
    OverdrawCount overdraw;
    std::vector<std::uint8_t> counts;
    std::unique_ptr<Texture> heat;
    std::vector<OverlayVertex> heatQuad;
    // Screen captures being read into pixel buffers, oldest first, and buffers read and free again.
    struct Capture {
        std::uint64_t ticket = 0;
        GLuint buffer = 0;
        GLsync fence = nullptr;
        int width = 0, height = 0;
    };
    std::vector<Capture> captures;
    std::vector<GLuint> spareCaptureBuffers;
    std::uint64_t lastCapture = 0;
    std::vector<OverlayVertex> atlasQuads;  // DrawIntoAtlas's

    void BeginCounting() {
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    }

    // Reads the counts back and draws their heat picture over the whole window.
    void FinishCounting(int width, int height) {
        glDisable(GL_STENCIL_TEST);
        counts.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, counts.data());
        overdraw = CountOverdraw(counts);
        Image picture = OverdrawPicture(counts, width, height);
        if (!heat) {
            heat = std::make_unique<Texture>(std::move(picture), "overdraw heat");
            heat->smooth = false;
            heat->repeat = false;
        } else {
            heat->SetPixels(std::move(picture));
        }
        auto w = static_cast<float>(width), h = static_cast<float>(height);
        heatQuad.clear();
        for (auto [x, y] : {std::pair{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, 0.0f}, {w, h}, {0.0f, h}})
            heatQuad.push_back({{x, y}, {x / w, y / h}, {1, 1, 1, 1}, {0, 0}, {w / 2, h / 2}, 0, 0});
        UploadOverlay({}, {}, heatQuad);
        UseOverlay(width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        Bind(heat.get());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(heatQuad.size()));
    }

    std::string Prologue(bool textured, bool picture = false) const {
        std::string p = config.gles ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n"
                                    : "#version 330 core\n";
        if (textured) p += "#define TEXTURED 1\n";
        if (picture) p += "#define PICTURE 1\n";
        return p;
    }

    // The program, compiled and linked at once if it is not ready yet.
    const Program& Get(ProgramId which) {
        Program& p = programs[which];
        if (!p.id) Start(which);
        if (!p.ready) Finish(which);
        return p;
    }

    // Hands the program's sources to the driver and asks nothing back, so that a driver that
    // compiles on threads of its own goes on without us waiting.
    void Start(ProgramId which) {
        Program& p = programs[which];
        bool overlay = which == kOverlay || which == kOverlayPicture;
        bool textured = which == kWorld;
        auto source = [&](GLenum type, const char* body) {
            GLuint shader = glCreateShader(type);
            std::string text = Prologue(textured, which == kOverlayPicture) + body;
            const char* c = text.c_str();
            glShaderSource(shader, 1, &c, nullptr);
            glCompileShader(shader);
            return shader;
        };
        auto link = [](Program& stage, bool separable) {
            stage.id = glCreateProgram();
            if (separable) glProgramParameteri(stage.id, GL_PROGRAM_SEPARABLE, GL_TRUE);
            for (GLuint shader : {stage.vs, stage.fs})
                if (shader) glAttachShader(stage.id, shader);
            glLinkProgram(stage.id);
        };
        if (separateStages && IsWorld(which)) {
            if (!worldVertex.id) {
                worldVertex.vs = source(GL_VERTEX_SHADER, kWorldVs);
                link(worldVertex, true);
            }
            p.fs = source(GL_FRAGMENT_SHADER, kWorldFs);
            link(p, true);
            return;
        }
        p.vs = source(GL_VERTEX_SHADER, overlay ? kOverlayVs : kWorldVs);
        p.fs = source(GL_FRAGMENT_SHADER, overlay ? kOverlayFs : kWorldFs);
        link(p, false);
    }

    // Whether the driver has finished a started program (always, without parallel compiling:
    // asking then waits for it).
    bool Linked(ProgramId which) const {
        if (!parallelCompile) return true;
        auto done = [](const Program& stage) {
            GLint d = 0;
            if (!stage.ready) glGetProgramiv(stage.id, GL_COMPLETION_STATUS_KHR, &d);
            return stage.ready || d != 0;
        };
        return done(programs[which]) && (!(separateStages && IsWorld(which)) || done(worldVertex));
    }

    // Waits for the link if it is still going on, then finds the uniforms.
    void Finish(ProgramId which) {
        Program& p = programs[which];
        const bool separate = separateStages && IsWorld(which);
        if (separate && !worldVertex.ready) Complete(worldVertex);
        Complete(p);
        Log().debug("gl: {} program ready at frame {}", kProgramNames[which], frame);
        if (!separate) {
            glUseProgram(p.id);
            glUniform1i(p.texture, 0);
            return;
        }
        // The vertex stage's uniforms are the shared stage's, and glUniform sets them.
        const Program& v = worldVertex;
        p.model = v.model;
        p.viewProj = v.viewProj;
        p.normalMatrix = v.normalMatrix;
        p.toLight = v.toLight;
        p.lightColor = v.lightColor;
        p.ambient = v.ambient;
        p.cameraPos = v.cameraPos;
        p.lit = v.lit;
        glGenProgramPipelines(1, &p.pipeline);
        glUseProgramStages(p.pipeline, GL_VERTEX_SHADER_BIT, v.id);
        glUseProgramStages(p.pipeline, GL_FRAGMENT_SHADER_BIT, p.id);
        glActiveShaderProgram(p.pipeline, v.id);
        glProgramUniform1i(p.id, p.texture, 0);
    }

    // A started program or stage made ready: what failed goes to the log, its shaders go, and
    // its uniforms are found.
    static void Complete(Program& p) {
        for (GLuint shader : {p.vs, p.fs}) {
            if (!shader) continue;
            GLint ok = 0;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
            if (!ok) {
                char log[2048];
                glGetShaderInfoLog(shader, sizeof log, nullptr, log);
                Log().error("gl: shader compile failed: {}", log);
            }
            glDeleteShader(shader);
        }
        p.vs = p.fs = 0;
        GLint ok = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
            Log().error("gl: program link failed: {}", log);
        }
        p.ready = true;
        p.model = glGetUniformLocation(p.id, "uModel");
        p.viewProj = glGetUniformLocation(p.id, "uViewProj");
        p.normalMatrix = glGetUniformLocation(p.id, "uNormalMatrix");
        p.color = glGetUniformLocation(p.id, "uColor");
        p.toLight = glGetUniformLocation(p.id, "uToLight");
        p.lightColor = glGetUniformLocation(p.id, "uLightColor");
        p.ambient = glGetUniformLocation(p.id, "uAmbient");
        p.cameraPos = glGetUniformLocation(p.id, "uCameraPos");
        p.texture = glGetUniformLocation(p.id, "uTexture");
        p.projection = glGetUniformLocation(p.id, "uProjection");
        p.lit = glGetUniformLocation(p.id, "uLit");
    }

    // Makes the program the one draws use.
    static void Use(const Program& p) {
        if (!p.pipeline) {
            glUseProgram(p.id);
            return;
        }
        glUseProgram(0);  // (a program in use overrides the bound pipeline)
        glBindProgramPipeline(p.pipeline);
    }

    // The colour a world item is drawn in, which is the fragment stage's.
    static void SetColor(const Program& p, const Color& c) {
        if (p.pipeline) glProgramUniform4f(p.id, p.color, c.r, c.g, c.b, c.a);
        else glUniform4f(p.color, c.r, c.g, c.b, c.a);
    }

    // Notes the look as drawn; the first time, answers when its draw began. Software GL makes
    // the look's machine code in that draw, on this thread: what the frame drew before it is
    // handed to the rasterizer first, to be shaded meanwhile rather than after the last draw.
    std::optional<std::chrono::steady_clock::time_point> NoteLook(const Look& look) {
        const int i = LookIndex(look);
        if (drawn.test(i)) return std::nullopt;
        drawn.set(i);
        glFlush();
        return std::chrono::steady_clock::now();
    }

    // A look drawn for the first time goes into the debug log with what its draw cost: the ones
    // the first frame pays for, and any that kLooksAhead should have readied.
    void NoteFirstDraw(const Look& look, std::optional<std::chrono::steady_clock::time_point> began) const {
        if (!began) return;
        Log().debug("gl: look {} of the {} program first drawn at frame {}: {:.1f} ms", LookIndex(look),
                    kProgramNames[look.program], frame,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *began).count());
    }

    // The blending and depth writes of world items: opaque, alpha blended or added.
    static void ApplyWorldBlend(BlendId blend) {
        if (blend == kOpaque) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, blend == kAdditive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
    }

    // The overlay's quads in their order, each where no occluder in front of it (nor its own
    // inside, drawn already) is.
    static void ApplyOverlayBlend() {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_FALSE);
        gl::DepthRange(0, kOverlayDepthSpan);
        glEnable(GL_BLEND);
        SetOverlayBlendFunction(false);
    }

    // How an overlay quad's colour meets what is under it: blended by its alpha, its alpha
    // adding up as coverage does; or, for a kept picture whose colours are already times their
    // alpha, added to what its alpha leaves of the rest.
    static void SetOverlayBlendFunction(bool premultiplied) {
        if (premultiplied) glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    // The quads of a kept picture laid into it: blended as the overlay's, with no depth (the
    // picture has none) and no clip.
    static void ApplyLayerBlend() {
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        SetOverlayBlendFunction(false);
    }

    // A framebuffer of a few pixels with a colour buffer as a kept picture's (RGBA8, nothing
    // else), for readying the looks that draw into one.
    GLuint UnseenTarget() {
        if (unseenTargetFbo) return unseenTargetFbo;
        glGenTextures(1, &unseenTarget);
        glBindTexture(GL_TEXTURE_2D, unseenTarget);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &unseenTargetFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, unseenTargetFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, unseenTarget, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log().error("gl: the framebuffer for readying looks ahead is not complete");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return unseenTargetFbo;
    }

    // The occluders, front to back: at full alpha nothing needs blending, and each writes its depth.
    static void ApplyOccluderState() {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        gl::DepthRange(0, kOverlayDepthSpan);
        glDisable(GL_BLEND);
    }

    // Draws the look once with a triangle of no area: the driver makes its machine code, and no
    // pixel changes. Textures stand in for their kind with a few transparent texels. A look of
    // the overlay picture program is drawn into a small target of a kept picture's kind, since
    // the driver's code is also particular to what it draws into.
    void DrawUnseen(const Look& look) {
        Use(Get(look.program));
        glActiveTexture(GL_TEXTURE0);
        if (look.sampler != kNoSampler) {
            const Texture* standIn = nullptr;
            if (look.sampler != kWhiteSampler) {
                auto& t = standIns[look.sampler];
                if (!t) {
                    const int bits = look.sampler - 2;
                    t = std::make_unique<Texture>(Image((bits & 4) ? 2 : 3, (bits & 8) ? 2 : 3), "look stand-in");
                    t->smooth = (bits & 1) != 0;
                    t->repeat = (bits & 2) != 0;
                }
                standIn = t.get();
            }
            Bind(standIn);
        }
        if (look.program == kOverlay || look.program == kOverlayPicture) {
            if (look.program == kOverlayPicture) {
                // Into a target of the atlas's kind too (RGBA8): a kept picture's quads blended,
                // the atlas's copies drawn unblended.
                glBindFramebuffer(GL_FRAMEBUFFER, UnseenTarget());
                ApplyLayerBlend();
                if (look.blend == kOpaque) {
                    glDisable(GL_BLEND);
                    // The atlas clears each room before the copy is drawn in: software GL clears
                    // a part of a target by drawing a quad with programs of its own, made at the
                    // first such clear (~20 ms).
                    glEnable(GL_SCISSOR_TEST);
                    glScissor(1, 1, 2, 2);
                    glClearColor(0, 0, 0, 0);
                    glClear(GL_COLOR_BUFFER_BIT);
                    glDisable(GL_SCISSOR_TEST);
                }
            } else if (look.blend == kOpaque) {
                ApplyOccluderState();
            } else {
                ApplyOverlayBlend();
                SetOverlayBlendFunction(look.blend == kPremultiplied);
            }
            if (!unseenOverlayVao) {
                glGenVertexArrays(1, &unseenOverlayVao);
                glGenBuffers(1, &unseenOverlayVbo);
                glBindVertexArray(unseenOverlayVao);
                glBindBuffer(GL_ARRAY_BUFFER, unseenOverlayVbo);
                const OverlayVertex none[3] = {};
                glBufferData(GL_ARRAY_BUFFER, sizeof none, none, GL_STATIC_DRAW);
                SetupOverlayAttributes();
            }
            glBindVertexArray(unseenOverlayVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        } else {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            ApplyWorldBlend(look.blend);
            if (!unseenWorldVao) {
                glGenVertexArrays(1, &unseenWorldVao);
                glGenBuffers(1, &unseenWorldVbo);
                glGenBuffers(1, &unseenWorldIbo);
                glBindVertexArray(unseenWorldVao);
                glBindBuffer(GL_ARRAY_BUFFER, unseenWorldVbo);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, unseenWorldIbo);
                const WorldVertex none[3] = {};
                const std::uint32_t indices[3] = {0, 1, 2};
                glBufferData(GL_ARRAY_BUFFER, sizeof none, none, GL_STATIC_DRAW);
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
                SetupWorldAttributes();
            }
            glBindVertexArray(unseenWorldVao);
            glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
        }
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        gl::DepthRange(0, 1);
        drawn.set(LookIndex(look));
    }

    // The overlay's vertices for this frame: the kept pictures it shows, its occluders, then its quads.
    void UploadOverlay(const std::vector<OverlayVertex>& pictures, const std::vector<OverlayVertex>& occluders,
                       const std::vector<OverlayVertex>& vertices) {
        if (!overlayVao) {
            glGenVertexArrays(1, &overlayVao);
            glGenBuffers(1, &overlayVbo);
            glBindVertexArray(overlayVao);
            glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
            SetupOverlayAttributes();
        }
        glBindVertexArray(overlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
        const std::size_t bytes = (pictures.size() + occluders.size() + vertices.size()) * sizeof(OverlayVertex);
        if (bytes > overlayVboBytes || overlayVboBytes == 0) {
            overlayVboBytes = std::max(bytes, overlayVboBytes * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlayVboBytes), nullptr, GL_STREAM_DRAW);
        }
        std::size_t at = 0;
        for (const std::vector<OverlayVertex>* part : {&pictures, &occluders, &vertices}) {
            if (part->empty()) continue;
            const std::size_t n = part->size() * sizeof(OverlayVertex);
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(n), part->data());
            at += n;
        }
    }

    // Binds the overlay program with its pixel projection; the vertex array is bound.
    const Program& UseOverlay(int width, int height, ProgramId program = kOverlay) {
        glViewport(0, 0, width, height);
        const Program& p = Get(program);
        glUseProgram(p.id);
        Matrix4 ortho = Matrix4::Ortho(0, static_cast<float>(width), 0, static_cast<float>(height));
        glUniformMatrix4fv(p.projection, 1, GL_FALSE, ortho.m);
        glBindVertexArray(overlayVao);
        return p;
    }

    // The kept pictures' opaque parts, then the occluders (uploaded after them), before the world.
    void DrawOccluders(const std::vector<OverlayBatch>& pictures, std::size_t first, std::size_t count, int width,
                       int height) {
        UseOverlay(width, height);
        ApplyOccluderState();
        for (const OverlayBatch& b : pictures) {
            const Look look{kOverlay, kOpaque, SamplerOf(b.texture)};
            const auto firstDraw = NoteLook(look);
            Bind(b.texture);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex), static_cast<GLsizei>(b.vertexCount));
            NoteFirstDraw(look, firstDraw);
        }
        if (count > 0) {
            const Look look{kOverlay, kOpaque, kWhiteSampler};
            const auto firstDraw = NoteLook(look);
            Bind(nullptr);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
            NoteFirstDraw(look, firstDraw);
        }
        glDepthMask(GL_TRUE);
        gl::DepthRange(0, 1);
    }

    // Draws a kept picture of an overlay part again: cleared to nothing, then its quads blended on
    // as the overlay's are, in the picture's own pixels. Over nothing, the overlay's blending
    // leaves colour times alpha in the picture (its alpha adds up as coverage does).
    void DrawLayer(const OverlayLayerDraw& d) {
        const Texture* t = d.picture;
        const GLuint fbo = TargetFramebuffer(t);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, t->Width(), t->Height());
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        if (!d.batches.empty()) {
            UploadOverlay({}, {}, d.vertices);
            UseOverlay(t->Width(), t->Height(), kOverlayPicture);
            ApplyLayerBlend();
            for (const OverlayBatch& b : d.batches) {
                const Look look{kOverlayPicture, kBlended, SamplerOf(b.texture)};
                const auto firstDraw = NoteLook(look);
                Bind(b.texture);
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex), static_cast<GLsizei>(b.vertexCount));
                NoteFirstDraw(look, firstDraw);
            }
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        t->backendVersion = t->Version();
    }

    // Draws pictures into the atlas at the size they are shown (OverlayAtlasDraw): each room
    // cleared, then the picture's quad a pixel larger all round and the quad itself over it, as
    // the overlay draws it but unblended, so that the room keeps what the GPU samples there.
    void DrawIntoAtlas(const std::vector<OverlayAtlasDraw>& draws) {
        if (draws.empty()) return;
        atlasQuads.clear();
        for (const OverlayAtlasDraw& d : draws) {
            const float w = d.max[0] - d.min[0], h = d.max[1] - d.min[1];
            const float du = (d.uvMax[0] - d.uvMin[0]) / w, dv = (d.uvMax[1] - d.uvMin[1]) / h;
            for (float grow : {1.0f, 0.0f}) {
                const float x0 = d.min[0] - grow, y0 = d.min[1] - grow, x1 = d.max[0] + grow, y1 = d.max[1] + grow;
                const float u0 = d.uvMin[0] - du * grow, v0 = d.uvMin[1] - dv * grow;
                const float u1 = d.uvMax[0] + du * grow, v1 = d.uvMax[1] + dv * grow;
                for (auto [x, y, u, v] : {std::array{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                                          {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}}) {
                    OverlayVertex vertex{};
                    vertex.position[0] = x;
                    vertex.position[1] = y;
                    vertex.uv[0] = u;
                    vertex.uv[1] = v;
                    for (float& c : vertex.color) c = 1;
                    vertex.centre[0] = (x0 + x1) / 2;
                    vertex.centre[1] = (y0 + y1) / 2;
                    vertex.halfSize[0] = (x1 - x0) / 2;
                    vertex.halfSize[1] = (y1 - y0) / 2;
                    atlasQuads.push_back(vertex);
                }
            }
        }
        UploadOverlay({}, {}, atlasQuads);
        glBindFramebuffer(GL_FRAMEBUFFER, TargetFramebuffer(draws.front().atlas));
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        for (std::size_t i = 0; i < draws.size(); ++i) {
            const OverlayAtlasDraw& d = draws[i];
            glScissor(d.roomX, d.roomY, d.roomWidth, d.roomHeight);
            glClear(GL_COLOR_BUFFER_BIT);
            // The picture program, as for a kept picture: drawn into a texture, the overlay's own
            // would leave gl_FragCoord turned upside down for the window's next draws.
            UseOverlay(d.targetWidth, d.targetHeight, kOverlayPicture);
            glViewport(d.shiftX, d.shiftY, d.targetWidth, d.targetHeight);  // the target's pixels moved into the room
            const Look look{kOverlayPicture, kOpaque, SamplerOf(d.picture)};
            const auto firstDraw = NoteLook(look);
            Bind(d.picture);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(i * 12), 12);
            NoteFirstDraw(look, firstDraw);
        }
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The framebuffer that draws into a target texture, made with the texture's storage the first time.
    GLuint TargetFramebuffer(const Texture* t) {
        Bind(t);
        GLuint& fbo = targetFramebuffers[t->backendHandle];
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->backendHandle, 0);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                Log().error("gl: the framebuffer of {} ({}x{}) is not complete", t->Name(), t->Width(), t->Height());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        return fbo;
    }

    // The 2D layer over the world: rounded, tinted, textured quads in pixels, in batches, from
    // vertex `base` of the uploaded ones on.
    void DrawOverlay(const std::vector<OverlayBatch>& batches, std::size_t base, int width, int height) {
        UseOverlay(width, height);
        ApplyOverlayBlend();
        bool premultiplied = false;
        for (const OverlayBatch& b : batches) {
            const Look look{kOverlay, b.premultiplied ? kPremultiplied : kBlended, SamplerOf(b.texture)};
            const auto firstDraw = NoteLook(look);
            if (b.premultiplied != premultiplied) {
                premultiplied = b.premultiplied;
                SetOverlayBlendFunction(premultiplied);
            }
            Bind(b.texture);
            glBindVertexArray(overlayVao);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(base + b.firstVertex), static_cast<GLsizei>(b.vertexCount));
            NoteFirstDraw(look, firstDraw);
        }
        glDisable(GL_BLEND);
        gl::DepthRange(0, 1);
    }

    // The program a world item is drawn with, and its texture. An untextured item whose plain look
    // has no machine code yet goes through the textured program with a white texture of the usual
    // kind while that look has it, or before the first present: the same pixels (white samples
    // as exactly one), and the first frame makes one look for plain and textured things in place
    // of two. The plain look is readied after the first present and takes over from then on:
    // sampling costs software GL more per pixel.
    std::pair<ProgramId, const Texture*> WorldDrawnWith(const DrawItem& item, BlendId blend) {
        if (item.texture) return {kWorld, item.texture};
        if (drawn.test(LookIndex({kWorldPlain, blend, kNoSampler}))) return {kWorldPlain, nullptr};
        if (!whiteStandIn) whiteStandIn = std::make_unique<Texture>(Image(2, 2, Color::White()), "white stand-in");
        if (!aheadStarted || drawn.test(LookIndex({kWorld, blend, SamplerOf(whiteStandIn.get())})))
            return {kWorld, whiteStandIn.get()};
        return {kWorldPlain, nullptr};
    }

    GLuint WhiteTexture() {
        if (!white) {
            const std::uint8_t px[4] = {255, 255, 255, 255};
            glGenTextures(1, &white);
            glBindTexture(GL_TEXTURE_2D, white);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        return white;
    }

    // Binds the texture to unit 0, uploading it first if this context lacks its current pixels.
    void Bind(const Texture* t) {
        if (!t || t->Empty()) {
            glBindTexture(GL_TEXTURE_2D, WhiteTexture());
            return;
        }
        auto it = textures.find(t->backendHandle);
        bool resident = t->backendHandle != 0 && it != textures.end() && it->second.owner == t;
        if (resident && t->backendVersion == t->Version()) {
            it->second.lastFrame = frame;
            glBindTexture(GL_TEXTURE_2D, t->backendHandle);
            return;
        }
        if (!resident) {
            GLuint name = 0;
            glGenTextures(1, &name);
            t->backendHandle = name;
            textures[name] = Resident{t, frame, t->KeptOnGpu(), t->Lifetime()};
        } else {
            it->second.lastFrame = frame;
        }
        glBindTexture(GL_TEXTURE_2D, t->backendHandle);
        if (t->KeptOnGpu()) {
            UploadKeptOnGpu(*t, !resident || t->ReplacedSince(t->backendVersion));
            return;
        }
        if (t->IsTarget()) {
            // Storage only: the backend draws its pixels (DrawLayer).
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            t->backendVersion = t->Version();
            return;
        }
        // Images are top row first; GL's v runs upwards, so the top row goes last.
        const Image& img = t->Pixels();
        if (resident && !(t->smooth && t->mipmaps) && t->RegionsSince(t->backendVersion, regions)) {
            UploadRegions(img);
            GiveBackLargeScratch();
            t->backendVersion = t->Version();
            return;
        }
        const std::size_t row = static_cast<std::size_t>(img.width) * 4;
        flipped.resize(row * img.height);
        for (int y = 0; y < img.height; ++y)
            std::copy_n(&img.rgba[row * (img.height - 1 - y)], row, &flipped[row * y]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        if (t->smooth && t->mipmaps) UploadMipmaps(img.width, img.height);
        SetSampling(*t);
        GiveBackLargeScratch();
        t->backendVersion = t->Version();
        t->LetGoOfPixels();  // unpacked or painted again if this copy is collected
    }

    // Wrapping and filtering of the bound texture, its smaller levels uploaded if it has them.
    void SetSampling(const Texture& t) {
        GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        if (t.smooth && t.mipmaps) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        } else {
            const GLint filter = t.smooth ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        }
    }

    // The bound texture kept on the GPU alone: made clear at its size when `fresh` (new here,
    // or started again), then the parts given to it since, which are let go once uploaded.
    void UploadKeptOnGpu(const Texture& t, bool fresh) {
        const int width = t.Width(), height = t.Height();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (fresh) {
            const auto start = std::chrono::steady_clock::now();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // Fresh storage holds whatever it held; cleared a band of rows at a time from a
            // small block of zeros (64 KiB), so that the atlas never needs its whole size on the CPU.
            constexpr std::size_t kBandBytes = 64 * 1024;
            const int rows = std::max<int>(1, static_cast<int>(kBandBytes / (static_cast<std::size_t>(width) * 4)));
            flipped.assign(static_cast<std::size_t>(width) * 4 * std::min(rows, height), 0);
            for (int y = 0; y < height; y += rows)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, std::min(rows, height - y), GL_RGBA, GL_UNSIGNED_BYTE,
                                flipped.data());
            SetSampling(t);
            Log().debug("gl: {} made anew at {}x{} at frame {}: {:.1f} ms", t.Name(), width, height, frame,
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        for (const Texture::Part& part : t.TakeParts()) {
            const Texture::Region& r = part.region;
            const std::size_t row = static_cast<std::size_t>(r.width) * 4;
            flipped.resize(row * r.height);
            for (int y = 0; y < r.height; ++y)
                std::copy_n(&part.pixels.rgba[row * (r.height - 1 - y)], row, &flipped[row * y]);
            glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, height - r.y - r.height, r.width, r.height, GL_RGBA,
                            GL_UNSIGNED_BYTE, flipped.data());
        }
        GiveBackLargeScratch();
        t.backendVersion = t.Version();
    }

    // The rectangles in `regions` of the bound texture, from its pixels.
    void UploadRegions(const Image& img) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (const Texture::Region& r : regions) {
            const std::size_t row = static_cast<std::size_t>(r.width) * 4;
            flipped.resize(row * r.height);
            for (int y = 0; y < r.height; ++y)
                std::copy_n(&img.rgba[(static_cast<std::size_t>(r.y + r.height - 1 - y) * img.width + r.x) * 4], row,
                            &flipped[row * y]);
            glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, img.height - r.y - r.height, r.width, r.height, GL_RGBA,
                            GL_UNSIGNED_BYTE, flipped.data());
        }
    }

    // The smaller levels of the picture in `flipped` (level 0, already uploaded), halved with a
    // box filter on the CPU. glGenerateMipmap would do it on the GPU, but software GL compiles
    // a blit pipeline for it first, which cost ~100 ms of the first frame.
    void UploadMipmaps(int width, int height) {
        int level = 0;
        std::vector<std::uint8_t>& src = flipped;
        while (width > 1 || height > 1) {
            const int w = std::max(1, width / 2), h = std::max(1, height / 2);
            mip.resize(static_cast<std::size_t>(w) * h * 4);
            for (int y = 0; y < h; ++y) {
                const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
                for (int x = 0; x < w; ++x) {
                    const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
                    const std::uint8_t* a = &src[(static_cast<std::size_t>(y0) * width + x0) * 4];
                    const std::uint8_t* b = &src[(static_cast<std::size_t>(y0) * width + x1) * 4];
                    const std::uint8_t* c = &src[(static_cast<std::size_t>(y1) * width + x0) * 4];
                    const std::uint8_t* d = &src[(static_cast<std::size_t>(y1) * width + x1) * 4];
                    std::uint8_t* out = &mip[(static_cast<std::size_t>(y) * w + x) * 4];
                    for (int k = 0; k < 4; ++k) out[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
                }
            }
            ++level;
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, mip.data());
            src.swap(mip);  // this level is the next one's source
            width = w;
            height = h;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
    }

    // Binds the mesh's vertex array, uploading it when needed; the index count it holds.
    GLsizei BindMesh(const Mesh* m) {
        auto it = meshes.find(m->backendHandle);
        bool resident = m->backendHandle != 0 && it != meshes.end() && it->second.owner == m;
        if (resident && m->backendVersion == m->Version()) {
            it->second.lastFrame = frame;
            glBindVertexArray(m->backendHandle);
            return it->second.indexCount;
        }
        if (!resident) {
            Resident r{m, frame};
            GLuint vao = 0;
            glGenVertexArrays(1, &vao);
            glGenBuffers(1, &r.vbo);
            glGenBuffers(1, &r.ibo);
            glBindVertexArray(vao);
            glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ibo);
            SetupWorldAttributes();
            m->backendHandle = vao;
            it = meshes.insert_or_assign(vao, r).first;
        }
        Resident& r = it->second;
        r.lastFrame = frame;
        glBindVertexArray(m->backendHandle);
        const std::size_t n = m->positions.size();
        staging.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            Vector3 p = m->positions[i];
            Vector3 nn = i < m->normals.size() ? m->normals[i] : Vector3::Up();
            Vector2 uv = i < m->uvs.size() ? m->uvs[i] : Vector2{};
            Color c = i < m->colors.size() ? m->colors[i] : Color::White();
            staging[i] = {{p.x, p.y, p.z}, {nn.x, nn.y, nn.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}};
        }
        glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
        Upload(GL_ARRAY_BUFFER, r.vboBytes, n * sizeof(WorldVertex), staging.data(), GL_STATIC_DRAW);
        Upload(GL_ELEMENT_ARRAY_BUFFER, r.iboBytes, m->indices.size() * 4, m->indices.data(), GL_STATIC_DRAW);
        r.indexCount = static_cast<GLsizei>(m->indices.size());
        m->backendVersion = m->Version();
        return r.indexCount;
    }

    // GPU copies of meshes and textures not drawn for a while are let go (their owners may be
    // gone); one still alive is uploaded again at its next draw. A texture kept on the GPU alone
    // has no other copy: its own is let go when the texture is gone, drawn or not.
    void Collect() {
        constexpr std::uint64_t kIdleFrames = 600;
        for (auto it = textures.begin(); it != textures.end();) {
            const Resident& r = it->second;
            if (r.keptOnGpu ? r.lifetime.expired() : frame - r.lastFrame > kIdleFrames) {
                GLuint name = it->first;
                if (auto fbo = targetFramebuffers.find(name); fbo != targetFramebuffers.end()) {
                    glDeleteFramebuffers(1, &fbo->second);
                    targetFramebuffers.erase(fbo);
                }
                glDeleteTextures(1, &name);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (frame - it->second.lastFrame > kIdleFrames) {
                GLuint vao = it->first;
                glDeleteVertexArrays(1, &vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ibo);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
    }
};

GlBackend::GlBackend(GlBackendConfig config) : s_(std::make_unique<State>()) {
    s_->config = config;
    if (gl::CurrentContextIsEs()) s_->config.gles = true;
    s_->parallelCompile = gl::HasExtension("GL_KHR_parallel_shader_compile");
    s_->separateStages = !s_->config.gles && gl::HasExtension("GL_ARB_separate_shader_objects");
    if (s_->parallelCompile) glMaxShaderCompilerThreadsKHR(0xFFFFFFFFu);  // as many as the driver likes
    Log().debug("gl: parallel shader compiling {}, separate stages {}", s_->parallelCompile ? "offered" : "not offered",
                s_->separateStages ? "offered" : "not offered");
}

GlBackend::~GlBackend() {
    // Without a current context (the window went first) the GL objects went with it.
    if (!SDL_GL_GetCurrentContext()) return;
    for (auto& p : s_->programs) {
        if (p.id) glDeleteProgram(p.id);
        if (p.pipeline) glDeleteProgramPipelines(1, &p.pipeline);
    }
    if (s_->worldVertex.id) glDeleteProgram(s_->worldVertex.id);
    for (auto& [name, fbo] : s_->targetFramebuffers) glDeleteFramebuffers(1, &fbo);
    for (auto& [name, r] : s_->textures) glDeleteTextures(1, &name);
    for (auto& [vao, r] : s_->meshes) {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &r.vbo);
        glDeleteBuffers(1, &r.ibo);
    }
    if (s_->white) glDeleteTextures(1, &s_->white);
    // A vertex array and its buffers, if it was ever made (GL ignores the name 0).
    auto drop = [](GLuint vao, std::initializer_list<GLuint> buffers) {
        if (!vao) return;
        glDeleteVertexArrays(1, &vao);
        for (GLuint b : buffers) glDeleteBuffers(1, &b);
    };
    drop(s_->dynamicVao, {s_->dynamicVbo, s_->dynamicIbo});
    drop(s_->overlayVao, {s_->overlayVbo});
    drop(s_->unseenWorldVao, {s_->unseenWorldVbo, s_->unseenWorldIbo});
    drop(s_->unseenOverlayVao, {s_->unseenOverlayVbo});
    if (s_->unseenTargetFbo) glDeleteFramebuffers(1, &s_->unseenTargetFbo);
    if (s_->unseenTarget) glDeleteTextures(1, &s_->unseenTarget);
    for (const State::Capture& c : s_->captures) {
        glDeleteSync(c.fence);
        glDeleteBuffers(1, &c.buffer);
    }
    for (GLuint b : s_->spareCaptureBuffers) glDeleteBuffers(1, &b);
}

int GlBackend::CompiledPrograms() const {
    int n = 0;
    for (auto& p : s_->programs) n += p.ready;
    return n;
}

int GlBackend::ReadiedLooks() const { return static_cast<int>(s_->drawn.count()); }

bool GlBackend::PrepareAhead() {
    State& s = *s_;
    if (s.frame == 0) return true;  // the first frame readies what it draws itself
    if (!s.aheadStarted) {
        s.aheadStarted = true;
        // With parallel compiling every program the first frame did without goes to the
        // driver's threads at once; each is taken up below once it has finished.
        if (s.parallelCompile)
            for (int i = 0; i < kProgramCount; ++i)
                if (!s.programs[i].id) s.Start(static_cast<ProgramId>(i));
    }
    while (s.nextAhead < std::size(kLooksAhead)) {
        const Look& look = kLooksAhead[s.nextAhead];
        if (s.drawn.test(LookIndex(look))) {
            ++s.nextAhead;
            continue;
        }
        Program& p = s.programs[look.program];
        if (!p.ready) {
            if (!p.id) s.Start(look.program);
            if (!s.Linked(look.program)) return true;  // still on the driver's threads: look again next frame
            s.Finish(look.program);
            if (!s.parallelCompile) return true;  // a program compiled here is this frame's share
        }
        const auto start = std::chrono::steady_clock::now();
        s.DrawUnseen(look);
        ++s.nextAhead;
        Log().debug("gl: look {} of the {} program readied at frame {} in {:.1f} ms", LookIndex(look),
                    kProgramNames[look.program], s.frame,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        return true;
    }
    return false;
}

void GlBackend::Draw(const RenderFrame& f) {
    State& s = *s_;
    ++s.frame;
    s.lastWidth = f.screenWidth;
    s.lastHeight = f.screenHeight;
    s.DrawIntoAtlas(f.overlayAtlasDraws);
    for (const OverlayLayerDraw& d : f.overlayLayerDraws) s.DrawLayer(d);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, f.screenWidth, f.screenHeight);
    glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (s.countOverdraw) s.BeginCounting();
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);

    // Too many quads to keep apart in the overlay's depths: none hides another.
    const bool occlude =
        (!f.overlayOccluders.empty() || !f.overlayLayerOccluders.empty()) && f.overlayQuads <= kMostOrderedQuads;
    const std::size_t occluders = occlude ? f.overlayOccluders.size() + f.overlayLayerOccluders.size() : 0;
    if (!f.overlayBatches.empty() || occluders) {
        static const std::vector<OverlayVertex> kNone;
        s.UploadOverlay(occlude ? f.overlayLayerOccluders : kNone, occlude ? f.overlayOccluders : kNone,
                        f.overlayVertices);
    }
    if (occluders)
        s.DrawOccluders(f.overlayLayerOccluderBatches, f.overlayLayerOccluders.size(), f.overlayOccluders.size(),
                        f.screenWidth, f.screenHeight);

    if (f.hasCamera && !f.items.empty()) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        if (!f.dynamicVertices.empty()) {
            if (!s.dynamicVao) {
                glGenVertexArrays(1, &s.dynamicVao);
                glGenBuffers(1, &s.dynamicVbo);
                glGenBuffers(1, &s.dynamicIbo);
                glBindVertexArray(s.dynamicVao);
                glBindBuffer(GL_ARRAY_BUFFER, s.dynamicVbo);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.dynamicIbo);
                SetupWorldAttributes();
            }
            glBindVertexArray(s.dynamicVao);
            glBindBuffer(GL_ARRAY_BUFFER, s.dynamicVbo);
            Upload(GL_ARRAY_BUFFER, s.dynamicVboBytes, f.dynamicVertices.size() * sizeof(WorldVertex),
                   f.dynamicVertices.data(), GL_STREAM_DRAW);
            Upload(GL_ELEMENT_ARRAY_BUFFER, s.dynamicIboBytes, f.dynamicIndices.size() * 4, f.dynamicIndices.data(),
                   GL_STREAM_DRAW);
        }
        // Each item in the picture, or over the whole screen if it goes on into the bars.
        const Program* current = nullptr;
        int blend = -1;  // none set yet this frame
        int wide = -1;
        const Matrix4 identity;
        const float toLight[3] = {f.toLight.x, f.toLight.y, f.toLight.z};
        const float lightColor[3] = {f.lightColor.r, f.lightColor.g, f.lightColor.b};
        const float ambient[3] = {f.ambientColor.r, f.ambientColor.g, f.ambientColor.b};
        const float cameraPos[3] = {f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z};
        for (const DrawItem& item : f.items) {
            const Blending blending = item.Blend();
            const BlendId want = blending == Blending::Additive ? kAdditive
                                 : blending == Blending::Alpha  ? kBlended
                                                                : kOpaque;
            const auto [program, texture] = s.WorldDrawnWith(item, want);
            const Program& p = s.Get(program);
            // With separate stages both world programs share one vertex stage, whose uniforms
            // are then held once for both; the colour is each fragment stage's own.
            SentUniforms& sent = s.sent[p.pipeline ? kWorld : program];
            SentUniforms& sentColor = s.sent[program];
            if (&p != current || wide != static_cast<int>(item.wide)) {
                if (wide != static_cast<int>(item.wide)) {
                    if (item.wide) glViewport(0, 0, f.screenWidth, f.screenHeight);
                    else glViewport(f.viewport[0], f.viewport[1], f.viewport[2], f.viewport[3]);
                }
                if (&p != current) State::Use(p);
                current = &p;
                wide = item.wide;
                const Matrix4& viewProj = item.wide ? f.wideViewProjection : f.viewProjection;
                if (sent.viewProj.Differs(viewProj.m)) glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.m);
                if (sent.toLight.Differs(toLight)) glUniform3fv(p.toLight, 1, toLight);
                if (sent.lightColor.Differs(lightColor)) glUniform3fv(p.lightColor, 1, lightColor);
                if (sent.ambient.Differs(ambient)) glUniform3fv(p.ambient, 1, ambient);
                if (sent.cameraPos.Differs(cameraPos)) glUniform3fv(p.cameraPos, 1, cameraPos);
            }
            const float lit = item.Lit() ? 1 : 0;
            if (sent.lit.Differs(&lit)) glUniform1i(p.lit, item.Lit());
            if (want != blend) {
                blend = want;
                State::ApplyWorldBlend(want);
            }
            const Look look{program, want, texture ? SamplerOf(texture) : kNoSampler};
            const auto firstDraw = s.NoteLook(look);
            const float color[4] = {item.color.r, item.color.g, item.color.b, item.color.a};
            if (sentColor.color.Differs(color)) State::SetColor(p, item.color);
            if (texture) s.Bind(texture);
            // Dynamic geometry is built in world space.
            const Matrix4& model = item.mesh ? item.model : identity;
            if (sent.model.Differs(model.m)) {
                glUniformMatrix4fv(p.model, 1, GL_FALSE, model.m);
                float nm[9];
                model.NormalMatrix(nm);
                glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, nm);
            }
            if (item.mesh) {
                GLsizei count = s.BindMesh(item.mesh);
                glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
            } else {
                glBindVertexArray(s.dynamicVao);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(static_cast<std::uintptr_t>(item.firstIndex) * 4));
            }
            s.NoteFirstDraw(look, firstDraw);
        }
        glDepthMask(GL_TRUE);
    }

    if (!f.overlayBatches.empty()) s.DrawOverlay(f.overlayBatches, occluders, f.screenWidth, f.screenHeight);
    if (s.countOverdraw) s.FinishCounting(f.screenWidth, f.screenHeight);
    glBindVertexArray(0);
    if (s.frame % 120 == 0) s.Collect();
}

bool GlBackend::SetCountOverdraw(bool on) {
    if (on && s_->config.gles) {
        Log().warn("gl: overdraw cannot be counted on OpenGL ES, which does not read the stencil buffer back");
        return false;
    }
    if (on) {
        GLint bits = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &bits);
        if (bits < 8) {
            Log().warn("gl: overdraw cannot be counted: the window has {} stencil bits, not 8", bits);
            return false;
        }
    }
    s_->countOverdraw = on;
    s_->overdraw = {};
    return true;
}

const OverdrawCount* GlBackend::LastOverdraw() const {
    return s_->countOverdraw && s_->overdraw.pixels > 0 ? &s_->overdraw : nullptr;
}

namespace {

// A picture of the drawable from GL's rows (bottom row first): top row first, and opaque (the
// window's alpha is whatever the overlay's blending left in it).
Image ScreenPicture(const std::uint8_t* raw, int width, int height) {
    Image img(width, height);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) std::copy_n(&raw[row * (height - 1 - y)], row, &img.rgba[row * y]);
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

}  // namespace

Image GlBackend::CaptureScreen() {
    State& s = *s_;
    if (s.lastWidth <= 0 || s.lastHeight <= 0) return {};
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(s.lastWidth) * s.lastHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, s.lastWidth, s.lastHeight, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    return ScreenPicture(raw.data(), s.lastWidth, s.lastHeight);
}

#if defined(__EMSCRIPTEN__)
std::uint64_t GlBackend::StartCapture() { return 0; }
std::optional<Image> GlBackend::TakeCapture(std::uint64_t, bool) { return Image{}; }
#else
std::uint64_t GlBackend::StartCapture() {
    State& s = *s_;
    if (s.lastWidth <= 0 || s.lastHeight <= 0) return 0;
    State::Capture c{++s.lastCapture, 0, nullptr, s.lastWidth, s.lastHeight};
    if (!s.spareCaptureBuffers.empty()) {
        c.buffer = s.spareCaptureBuffers.back();
        s.spareCaptureBuffers.pop_back();
    } else {
        glGenBuffers(1, &c.buffer);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, c.buffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(c.width) * c.height * 4, nullptr, GL_STREAM_READ);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    c.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    s.captures.push_back(c);
    return c.ticket;
}

std::optional<Image> GlBackend::TakeCapture(std::uint64_t ticket, bool wait) {
    State& s = *s_;
    auto it = std::find_if(s.captures.begin(), s.captures.end(),
                           [&](const State::Capture& c) { return c.ticket == ticket; });
    if (it == s.captures.end()) return Image{};
    if (wait) {
        // (a second at a time, flushing first so that the fence is on its way)
        constexpr GLuint64 kSecond = 1'000'000'000;
        while (glClientWaitSync(it->fence, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond) == GL_TIMEOUT_EXPIRED) {
        }
    } else if (glClientWaitSync(it->fence, 0, 0) == GL_TIMEOUT_EXPIRED) {
        return std::nullopt;
    }
    const State::Capture c = *it;
    s.captures.erase(it);
    glDeleteSync(c.fence);
    const auto bytes = static_cast<GLsizeiptr>(c.width) * c.height * 4;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, c.buffer);
    const void* raw = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, bytes, GL_MAP_READ_BIT);
    Image img;
    if (raw) img = ScreenPicture(static_cast<const std::uint8_t*>(raw), c.width, c.height);
    else Log().warn("gl: a screen capture of {}x{} could not be read from its pixel buffer", c.width, c.height);
    if (raw) glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    s.spareCaptureBuffers.push_back(c.buffer);
    return img;
}
#endif

}  // namespace engine
