// The desktop's URL opener: starts the configured command (xdg-open) with the address as its
// last argument, directly from an argument vector (never through a shell, so nothing in the
// address is taken apart or run), and does not wait for it. The children are reaped on the
// main loop, each by its own process id, so no signal handler is involved and nobody else's
// children are touched; one that exits with a failure is logged. The web build opens a new
// tab instead, by the same rules (DesktopUrlOpener.web.cpp).
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "engine/core/Engine.h"
#include "platform/url/UrlOpener.h"

namespace platform {

struct DesktopUrlOpenerConfig {
    // The program and its first arguments; the address is added after them.
    std::vector<std::string> command{"xdg-open"};
    // The store's web page for market://details?id=ID, with "{0}" where ID goes; none by default,
    // so a market:// address is refused until the configuration names one.
    std::string storePage;
};

class DesktopUrlOpener final : public UrlOpener {
public:
    explicit DesktopUrlOpener(engine::Engine& engine, DesktopUrlOpenerConfig config = {});
    ~DesktopUrlOpener() override;

    UrlFailure Open(std::string_view address) override;
    // Openers started and not yet reaped.
    std::size_t Running() const { return children_.size(); }
    // Reaps the openers that have ended; the engine calls it at the start of each frame.
    void BeginFrame() override { Reap(); }
    void Reap();

private:
    DesktopUrlOpenerConfig config_;
    std::vector<pid_t> children_;
};

}  // namespace platform
