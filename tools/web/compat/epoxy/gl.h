// The web build's GL: WebGL2 through emscripten's OpenGL ES 3.0 headers, in place of libepoxy's
// loader (the browser gives every function at once). Only what the GL backend asks of libepoxy
// beyond the GL calls themselves is here.
#pragma once

#include <GLES3/gl3.h>
#include <string.h>

// KHR_parallel_shader_compile: WebGL's has the completion query, and no thread count (the
// browser chooses).
#ifndef GL_COMPLETION_STATUS_KHR
#define GL_COMPLETION_STATUS_KHR 0x91B1
#endif
static inline void glMaxShaderCompilerThreadsKHR(GLuint count) { (void)count; }

// Whether the context offers `name`; WebGL lists its extensions in the one string of ES 3.0.
static inline bool epoxy_has_gl_extension(const char* name) {
    const char* list = (const char*)glGetString(GL_EXTENSIONS);
    if (list == NULL) return false;
    size_t length = strlen(name);
    for (const char* at = strstr(list, name); at != NULL; at = strstr(at + 1, name)) {
        bool starts = at == list || at[-1] == ' ';
        bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}
