// The web build has no child processes, and emscripten's C library has no posix_spawnp: the
// services that start a program (the URL opener, the pictures folder lookup) are told it
// cannot be started, as when the program is missing, and go on as they do then.
#include <spawn.h>

#include <cerrno>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}
