// The web build has no child processes, and emscripten's C library has no posix_spawnp: what
// starts a program (the pictures folder lookup; the URL opener opens tabs instead) is told it
// cannot be started, as when the program is missing, and goes on as it does then.
#include <spawn.h>

#include <cerrno>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}
