// The GL headers this build draws with, chosen in one place: libepoxy natively (it reaches
// OpenGL 3.3 core and OpenGL ES 3.0 contexts alike), the GLES3 headers in the browser, whose
// WebGL2 is OpenGL ES 3.0. The few calls that differ between the two are here; the window picks
// the context (WindowConfig::gles) and the backend writes its shaders for the one current.
#pragma once

#if defined(__EMSCRIPTEN__)
// ES 3.1's declarations, for the program pipelines that the backend's desktop path names (it
// takes that path only where desktop GL offers separate shader objects, never on ES 3.0):
// Gl.cpp stands in for them.
#include <GLES3/gl31.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine::gl {

// The current context is OpenGL ES (always so in the browser).
bool CurrentContextIsEs();
// The current context offers the extension ("GL_KHR_parallel_shader_compile").
bool HasExtension(const char* name);
// Has the driver resolve samples of a multisampled buffer: desktop GL needs it switched on, ES
// always does it.
void EnableMultisample();
// Maps depth to [nearest, farthest] of the buffer's range: glDepthRange on desktop GL,
// glDepthRangef on ES (the only one WebGL has).
void DepthRange(float nearest, float farthest);

}  // namespace engine::gl

#if defined(__EMSCRIPTEN__)
// GL_KHR_parallel_shader_compile as WebGL2 offers it: the completion query, and no thread
// count (the browser chooses).
#ifndef GL_COMPLETION_STATUS_KHR
#define GL_COMPLETION_STATUS_KHR 0x91B1
#endif
inline void glMaxShaderCompilerThreadsKHR(GLuint) {}
#endif
