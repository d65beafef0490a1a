/*
 * Finds the user's pictures folder by running a lookup program and reading the path it prints, and
 * falls back to Pictures under the home folder. FindPicturesFolder gets the home folder, calls
 * Ask, which blocks until the program ends or the timeout passes, and then judges the answer.
 */
#include "platform/share/PicturesFolder.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/log/Log.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

fs::path HomeFolder(const PicturesLookup& lookup) {
    if (!lookup.home.empty()) return lookup.home;
    // A HOME that is set but empty counts as unset, and the user database is asked instead.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// The program's standard output, or nothing when it could not start, failed or ran out of time.
std::string Ask(const PicturesLookup& lookup) {
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the started program; the copy dup2 makes as its
    // standard output does not inherit the flag. The parent closes its own write end after the
    // spawn, as otherwise read would never see the end of the output.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = lookup.program;
    std::string what = "PICTURES";
    char* argv[] = {program.data(), what.data(), nullptr};
    pid_t pid = 0;
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (error != 0) {
        ::close(pipeFds[0]);
        engine::Log().debug("share: could not start {}: {}", program, std::strerror(error));
        return {};
    }

    std::string out;
    bool timedOut = false;
    // One deadline covers the whole exchange, so a program that trickles out bytes cannot stretch
    // the wait. The steady clock ignores changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + lookup.timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The cast rounds down, so less than a millisecond left already counts as time run out.
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char buf[512];
        ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the program closed its output
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > 4096) break;  // no path is this long
    }
    ::close(pipeFds[0]);
    if (timedOut) {
        ::kill(pid, SIGKILL);
        engine::Log().warn("share: {} gave no answer within {} ms; using ~/Pictures", program, lookup.timeout.count());
    }
    int status = 0;
    // Waiting collects the child so no zombie stays behind; a signal merely repeats the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return out;
}

// The path as text without "." or ".." parts or a trailing '/', for comparing.
std::string Plain(const fs::path& p) {
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

fs::path FindPicturesFolder(const PicturesLookup& lookup) {
    fs::path home = HomeFolder(lookup);
    std::string said = Ask(lookup);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    fs::path folder = said;
    // Only a single absolute line is taken. An answer equal to the home folder means no pictures
    // folder is set: with home "/home/me", the answer "/home/me/" leads to "/home/me/Pictures".
    if (!said.empty() && said.find('\n') == std::string::npos && folder.is_absolute() &&
        Plain(folder) != Plain(home))
        return folder;
    if (home.empty()) return {};
    return home / "Pictures";
}

}  // namespace platform
