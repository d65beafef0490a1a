#include "engine/backends/gl/Gl.h"

namespace engine::gl {

#if defined(__EMSCRIPTEN__)
bool CurrentContextIsEs() { return true; }
bool HasExtension(const char*) { return false; }
void EnableMultisample() {}
#else
bool CurrentContextIsEs() { return !epoxy_is_desktop_gl(); }
bool HasExtension(const char* name) { return epoxy_has_gl_extension(name); }
void EnableMultisample() {
    if (!CurrentContextIsEs()) glEnable(GL_MULTISAMPLE);
}
#endif

}  // namespace engine::gl
