#include "engine/backends/gl/GlBackend.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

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
    if (!uLit) {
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
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalfSize;
layout(location = 5) in float aRadius;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vHalfSize;
out float vRadius;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vHalfSize = aHalfSize;
    vRadius = aRadius;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

const char* kOverlayFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalfSize;
in float vRadius;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    if (vRadius > 0.0) {
        // Signed distance to the rounded rectangle, one pixel of soft edge.
        vec2 q = abs(vLocal) - vHalfSize + vec2(vRadius);
        float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - vRadius;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    fragColor = c;
}
)";

// World programs come with a texture or without: sampling costs software GL more than the
// lighting, and most of the scene (the water, the hoops) has no texture.
enum ProgramId { kWorld, kWorldPlain, kOverlay, kProgramCount };

struct Program {
    GLuint id = 0;
    GLint model = -1, viewProj = -1, normalMatrix = -1, color = -1, toLight = -1, lightColor = -1, ambient = -1,
          cameraPos = -1, texture = -1, projection = -1, lit = -1;
};

struct Resident {
    const void* owner = nullptr;
    std::uint64_t lastFrame = 0;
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

GLuint Compile(GLenum type, const std::string& src) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log().error("gl: shader compile failed: {}", log);
    }
    return s;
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

}  // namespace

struct GlBackend::State {
    GlBackendConfig config;
    Program programs[kProgramCount];
    std::unordered_map<GLuint, Resident> textures;
    std::unordered_map<GLuint, Resident> meshes;
    GLuint white = 0;
    GLuint dynamicVao = 0, dynamicVbo = 0, dynamicIbo = 0;
    GLuint overlayVao = 0, overlayVbo = 0;
    std::size_t dynamicVboBytes = 0, dynamicIboBytes = 0, overlayVboBytes = 0;
    std::uint64_t frame = 0;
    std::vector<std::uint8_t> flipped, mip;
    std::vector<WorldVertex> staging;
    int lastWidth = 0, lastHeight = 0;

    std::string Prologue(bool textured) const {
        std::string p = config.gles ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n"
                                    : "#version 330 core\n";
        if (textured) p += "#define TEXTURED 1\n";
        return p;
    }

    const Program& Get(ProgramId which) {
        Program& p = programs[which];
        if (p.id) return p;
        bool overlay = which == kOverlay;
        bool textured = which == kWorld;
        GLuint vs = Compile(GL_VERTEX_SHADER, Prologue(textured) + (overlay ? kOverlayVs : kWorldVs));
        GLuint fs = Compile(GL_FRAGMENT_SHADER, Prologue(textured) + (overlay ? kOverlayFs : kWorldFs));
        p.id = glCreateProgram();
        glAttachShader(p.id, vs);
        glAttachShader(p.id, fs);
        glLinkProgram(p.id);
        GLint ok = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
            Log().error("gl: program link failed: {}", log);
        }
        glDeleteShader(vs);
        glDeleteShader(fs);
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
        glUseProgram(p.id);
        glUniform1i(p.texture, 0);
        return p;
    }

    // The 2D layer over the world: rounded, tinted, textured quads in pixels, in batches.
    void DrawOverlay(const std::vector<OverlayVertex>& vertices, const std::vector<OverlayBatch>& batches, int width,
                     int height) {
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const Program& p = Get(kOverlay);
        glUseProgram(p.id);
        Matrix4 ortho = Matrix4::Ortho(0, static_cast<float>(width), 0, static_cast<float>(height));
        glUniformMatrix4fv(p.projection, 1, GL_FALSE, ortho.m);
        if (!overlayVao) {
            glGenVertexArrays(1, &overlayVao);
            glGenBuffers(1, &overlayVbo);
            glBindVertexArray(overlayVao);
            glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
            const auto stride = static_cast<GLsizei>(sizeof(OverlayVertex));
            auto attr = [&](GLuint i, GLint n, std::size_t off) {
                glEnableVertexAttribArray(i);
                glVertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(off));
            };
            attr(0, 2, offsetof(OverlayVertex, position));
            attr(1, 2, offsetof(OverlayVertex, uv));
            attr(2, 4, offsetof(OverlayVertex, color));
            attr(3, 2, offsetof(OverlayVertex, local));
            attr(4, 2, offsetof(OverlayVertex, halfSize));
            attr(5, 1, offsetof(OverlayVertex, radius));
        }
        glBindVertexArray(overlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
        Upload(GL_ARRAY_BUFFER, overlayVboBytes, vertices.size() * sizeof(OverlayVertex), vertices.data(),
               GL_STREAM_DRAW);
        for (const OverlayBatch& b : batches) {
            if (b.clip) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(b.clipRect[0], b.clipRect[1], std::max(0, b.clipRect[2]), std::max(0, b.clipRect[3]));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            Bind(b.texture);
            glBindVertexArray(overlayVao);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex), static_cast<GLsizei>(b.vertexCount));
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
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
        if (!t || t->Pixels().Empty()) {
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
            textures[name] = Resident{t, frame};
        } else {
            it->second.lastFrame = frame;
        }
        glBindTexture(GL_TEXTURE_2D, t->backendHandle);
        // Images are top row first; GL's v runs upwards, so the top row goes last.
        const Image& img = t->Pixels();
        const std::size_t row = static_cast<std::size_t>(img.width) * 4;
        flipped.resize(row * img.height);
        for (int y = 0; y < img.height; ++y)
            std::copy_n(&img.rgba[row * (img.height - 1 - y)], row, &flipped[row * y]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        if (t->smooth) {
            UploadMipmaps(img.width, img.height);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        } else {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        t->backendVersion = t->Version();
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
    // gone); one still alive is uploaded again at its next draw.
    void Collect() {
        constexpr std::uint64_t kIdleFrames = 600;
        for (auto it = textures.begin(); it != textures.end();) {
            if (frame - it->second.lastFrame > kIdleFrames) {
                GLuint name = it->first;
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

GlBackend::GlBackend(GlBackendConfig config) : s_(std::make_unique<State>()) { s_->config = config; }

GlBackend::~GlBackend() {
    // Without a current context (the window went first) the GL objects went with it.
    if (!SDL_GL_GetCurrentContext()) return;
    for (auto& p : s_->programs)
        if (p.id) glDeleteProgram(p.id);
    for (auto& [name, r] : s_->textures) glDeleteTextures(1, &name);
    for (auto& [vao, r] : s_->meshes) {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &r.vbo);
        glDeleteBuffers(1, &r.ibo);
    }
    if (s_->white) glDeleteTextures(1, &s_->white);
    if (s_->dynamicVao) {
        glDeleteVertexArrays(1, &s_->dynamicVao);
        glDeleteBuffers(1, &s_->dynamicVbo);
        glDeleteBuffers(1, &s_->dynamicIbo);
    }
    if (s_->overlayVao) {
        glDeleteVertexArrays(1, &s_->overlayVao);
        glDeleteBuffers(1, &s_->overlayVbo);
    }
}

int GlBackend::CompiledPrograms() const {
    int n = 0;
    for (auto& p : s_->programs) n += p.id != 0;
    return n;
}

void GlBackend::Draw(const RenderFrame& f) {
    State& s = *s_;
    ++s.frame;
    s.lastWidth = f.screenWidth;
    s.lastHeight = f.screenHeight;
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, f.screenWidth, f.screenHeight);
    glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);

    if (f.hasCamera && !f.items.empty()) {
        glViewport(f.viewport[0], f.viewport[1], f.viewport[2], f.viewport[3]);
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
        const Program* current = nullptr;
        int blend = -1;
        int litSet = -1;  // uLit of the current program
        const Matrix4 identity;
        float identityNormal[9];
        identity.NormalMatrix(identityNormal);
        for (const DrawItem& item : f.items) {
            bool lit = item.kind == ShaderKind::Lit || item.kind == ShaderKind::TransparentLit;
            const Program& p = s.Get(item.texture ? kWorld : kWorldPlain);
            if (&p != current) {
                current = &p;
                litSet = -1;
                glUseProgram(p.id);
                glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, f.viewProjection.m);
                glUniform3f(p.toLight, f.toLight.x, f.toLight.y, f.toLight.z);
                glUniform3f(p.lightColor, f.lightColor.r, f.lightColor.g, f.lightColor.b);
                glUniform3f(p.ambient, f.ambientColor.r, f.ambientColor.g, f.ambientColor.b);
                glUniform3f(p.cameraPos, f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
            }
            if (litSet != static_cast<int>(lit)) {
                litSet = lit;
                glUniform1i(p.lit, lit);
            }
            int want = item.kind == ShaderKind::Additive ? 2 : (item.queue >= kQueueTransparent ? 1 : 0);
            if (want != blend) {
                blend = want;
                if (want == 0) {
                    glDisable(GL_BLEND);
                    glDepthMask(GL_TRUE);
                } else {
                    glEnable(GL_BLEND);
                    glBlendFunc(GL_SRC_ALPHA, want == 2 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
                    glDepthMask(GL_FALSE);
                }
            }
            glUniform4f(p.color, item.color.r, item.color.g, item.color.b, item.color.a);
            if (item.texture) s.Bind(item.texture);
            if (item.mesh) {
                glUniformMatrix4fv(p.model, 1, GL_FALSE, item.model.m);
                float nm[9];
                item.model.NormalMatrix(nm);
                glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, nm);
                GLsizei count = s.BindMesh(item.mesh);
                glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
            } else {
                glUniformMatrix4fv(p.model, 1, GL_FALSE, identity.m);
                glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, identityNormal);
                glBindVertexArray(s.dynamicVao);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(static_cast<std::uintptr_t>(item.firstIndex) * 4));
            }
        }
        glDepthMask(GL_TRUE);
    }

    if (!f.overlayBatches.empty()) {
        s.DrawOverlay(f.overlayVertices, f.overlayBatches, f.screenWidth, f.screenHeight);
    } else if (s.frame == 1) {
        // Software GL makes a program's machine code at its first draw, not when it is linked:
        // the frame that first shows a 2D overlay (a banner coming up in the middle of a run)
        // would pay several milliseconds for it. The first frame, slow anyway, pays instead,
        // with a triangle over the corner pixel, of no opacity, that leaves every pixel as it was.
        OverlayVertex corner{};  // colour and alpha 0
        std::vector<OverlayVertex> triangle(3, corner);
        triangle[1].position[0] = 2;
        triangle[2].position[1] = 2;
        s.DrawOverlay(triangle, {OverlayBatch{.firstVertex = 0, .vertexCount = 3}}, f.screenWidth, f.screenHeight);
    }
    glBindVertexArray(0);
    if (s.frame % 120 == 0) s.Collect();
}

Image GlBackend::CaptureScreen() {
    State& s = *s_;
    if (s.lastWidth <= 0 || s.lastHeight <= 0) return {};
    Image img(s.lastWidth, s.lastHeight);
    std::vector<std::uint8_t> raw(img.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    const std::size_t row = static_cast<std::size_t>(img.width) * 4;
    for (int y = 0; y < img.height; ++y)
        std::copy_n(&raw[row * (img.height - 1 - y)], row, &img.rgba[row * y]);
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

}  // namespace engine
