// A virtual X server for tests that open a real window: Xvfb on a free display when there is
// no DISPLAY, stopped when the test is done.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace testing_support {

// Starts Xvfb on a free display when there is no DISPLAY; stops it when done.
class VirtualDisplay {
public:
    VirtualDisplay() {
        if (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) {
            ready_ = true;
            return;
        }
        const char* xvfb = "/usr/bin/Xvfb";
        if (!std::filesystem::exists(xvfb)) {
            reason_ = "Xvfb is not installed (tools/install-deps.sh installs it)";
            return;
        }
        // Start from a number of this process's own, so tests started side by side by ctest
        // (each its own process) do not race for the same display.
        int display = 100 + static_cast<int>(::getpid() % 400) * 2;
        while (std::filesystem::exists(SocketPath(display)) || std::filesystem::exists(LockPath(display))) ++display;
        std::string name = ":";
        name += std::to_string(display);
        // -terminate: the server also ends when its last client goes, should this test crash.
        const char* argv[] = {xvfb, name.c_str(), "-screen", "0", "540x960x24", "-nolisten", "tcp", "-terminate", nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        int spawned = posix_spawn(&pid_, xvfb, &files, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&files);
        if (spawned != 0) {
            reason_ = "Xvfb could not be started";
            pid_ = 0;
            return;
        }
        std::string socket = SocketPath(display);
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        setenv("DISPLAY", name.c_str(), 1);
        ready_ = std::filesystem::exists(socket);
        if (!ready_) reason_ = "Xvfb did not open its socket";
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            unsetenv("DISPLAY");
        }
    }
    bool Ready() const { return ready_; }
    const std::string& Reason() const { return reason_; }

private:
    static std::string SocketPath(int display) {
        std::string p = "/tmp/.X11-unix/X";
        p += std::to_string(display);
        return p;
    }
    static std::string LockPath(int display) {
        std::string p = "/tmp/.X";
        p += std::to_string(display);
        p += "-lock";
        return p;
    }
    pid_t pid_ = 0;
    bool ready_ = false;
    std::string reason_;
};

}  // namespace testing_support
