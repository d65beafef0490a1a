#include "engine/backends/gl/Gl.h"

#include <cstring>

#if defined(__EMSCRIPTEN__)
#include <emscripten/html5_webgl.h>
#endif

namespace engine::gl {

#if defined(__EMSCRIPTEN__)
bool CurrentContextIsEs() { return true; }

// WebGL lists its extensions in the one string of ES 3.0, each also with the "GL_" prefix. An
// extension works only once the page has asked for it, and the page asks for none by itself
// (enabling all of them cost the first frame some 25 ms of round trips to the browser's GPU
// process): one the backend finds here is asked for, as the one it is about to use.
bool HasExtension(const char* name) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name))
        if ((at == list || at[-1] == ' ') && (at[length] == '\0' || at[length] == ' '))
            return emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(), name) != 0;
    return false;
}

void EnableMultisample() {}
void DepthRange(float nearest, float farthest) { glDepthRangef(nearest, farthest); }
#else
bool CurrentContextIsEs() { return !epoxy_is_desktop_gl(); }
bool HasExtension(const char* name) { return epoxy_has_gl_extension(name); }

void EnableMultisample() {
    if (!CurrentContextIsEs()) glEnable(GL_MULTISAMPLE);
}

void DepthRange(float nearest, float farthest) {
    if (CurrentContextIsEs()) glDepthRangef(nearest, farthest);
    else glDepthRange(nearest, farthest);
}
#endif

}  // namespace engine::gl

#if defined(__EMSCRIPTEN__)
// ES 3.1's program pipelines, which the backend reaches only where desktop GL offers separate
// shader objects, never in the browser: stand-ins, so that the browser build links.
extern "C" {
GL_APICALL void GL_APIENTRY glProgramParameteri(GLuint, GLenum, GLint) {}
GL_APICALL void GL_APIENTRY glGenProgramPipelines(GLsizei, GLuint*) {}
GL_APICALL void GL_APIENTRY glDeleteProgramPipelines(GLsizei, const GLuint*) {}
GL_APICALL void GL_APIENTRY glBindProgramPipeline(GLuint) {}
GL_APICALL void GL_APIENTRY glUseProgramStages(GLuint, GLbitfield, GLuint) {}
GL_APICALL void GL_APIENTRY glActiveShaderProgram(GLuint, GLuint) {}
GL_APICALL void GL_APIENTRY glProgramUniform1i(GLuint, GLint, GLint) {}
GL_APICALL void GL_APIENTRY glProgramUniform4f(GLuint, GLint, GLfloat, GLfloat, GLfloat, GLfloat) {}
}
#endif
