#include "platform/url/DesktopUrlOpener.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

#include "engine/log/Log.h"

extern char** environ;

namespace platform {

DesktopUrlOpener::DesktopUrlOpener(engine::Engine& /*engine*/, DesktopUrlOpenerConfig config)
    : config_(std::move(config)) {}

DesktopUrlOpener::~DesktopUrlOpener() {
    // Openers still running are left to finish; the system adopts them when the game exits.
    Reap();
}

UrlFailure DesktopUrlOpener::Open(std::string_view address) {
    UrlTarget target = ResolveAddress(address, config_.storePage);
    if (target.failure != UrlFailure::None) {
        engine::Log().warn("url: refused '{}': {}", address, FailureName(target.failure));
        return target.failure;
    }
    if (config_.command.empty() || config_.command.front().empty()) {
        engine::Log().warn("url: no opener command is configured; '{}' not opened", target.address);
        return UrlFailure::OpenerNotStarted;
    }
    std::vector<char*> argv;
    for (std::string& part : config_.command) argv.push_back(part.data());
    argv.push_back(target.address.data());
    argv.push_back(nullptr);

    // The opener starts in a session of its own: a Ctrl+C meant for the game does not reach
    // the browser it starts.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        engine::Log().warn("url: could not start {} for '{}': {}", config_.command.front(), target.address,
                           std::strerror(error));
        return UrlFailure::OpenerNotStarted;
    }
    engine::Log().info("url: opening {}", target.address);
    children_.push_back(pid);
    return UrlFailure::None;
}

void DesktopUrlOpener::Reap() {
    std::erase_if(children_, [this](pid_t pid) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == 0) return false;  // still running
        if (done < 0) return errno != EINTR;  // already reaped elsewhere (SIGCHLD ignored): nothing to wait for
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            engine::Log().warn("url: {} ended with status {}", config_.command.front(), WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            engine::Log().warn("url: {} was ended by signal {}", config_.command.front(), WTERMSIG(status));
        return true;
    });
}

}  // namespace platform
