// The GL headers this build draws with, chosen in one place: libepoxy natively (it reaches
// OpenGL 3.3 core and OpenGL ES 3.0 contexts alike), the GLES3 headers in the browser, whose
// WebGL2 is OpenGL ES 3.0. The few calls that differ between the two are here; the window picks
// the context (WindowConfig::gles) and the backend writes its shaders for the one current.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine::gl {

// The current context is OpenGL ES (always so in the browser).
bool CurrentContextIsEs();
// The current context offers the extension ("GL_KHR_parallel_shader_compile"). The browser's
// extensions are not asked for: none the backend uses is reachable there.
bool HasExtension(const char* name);
// Has the driver resolve samples of a multisampled buffer: desktop GL needs it switched on, ES
// always does it.
void EnableMultisample();

}  // namespace engine::gl

#if defined(__EMSCRIPTEN__)
// GL_KHR_parallel_shader_compile, which HasExtension never offers in the browser: only so
// that the backend's asking for it compiles.
inline constexpr GLenum GL_COMPLETION_STATUS_KHR = 0x91B1;
inline void glMaxShaderCompilerThreadsKHR(GLuint) {}
#endif
