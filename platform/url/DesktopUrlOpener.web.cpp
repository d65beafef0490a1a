// The web build's URL opener: the page opens the address in a new tab (window.open with
// "noopener", so the tab it opens cannot reach back into the game's page), by the desktop's rules:
// only http, https and market://details?id=ID through the store page, everything else refused
// and logged as on the desktop. Limits: window.open with "noopener" tells nothing back, so a tab
// a pop-up blocker stopped still reads as opened (a press of the player's is what browsers let
// through). Without a page (node, as the tests run it) the opener is not started.
#include "platform/url/DesktopUrlOpener.h"

#include <emscripten.h>

#include "engine/log/Log.h"

// The opener commands and their children have no use here.
#pragma clang diagnostic ignored "-Wunused-private-field"

namespace {

// 1 when the page was asked to open `address`, 0 without a page, -1 when it refused at once.
// clang-format off
EM_JS(int, flonkit_open_tab, (const char* address), {
  if (typeof window !== "object" || !window || typeof window.open !== "function") return 0;
  try {
    window.open(UTF8ToString(address), "_blank", "noopener");
    return 1;
  } catch (e) {
    return -1;
  }
});
// clang-format on

}  // namespace

namespace platform {

DesktopUrlOpener::DesktopUrlOpener(engine::Engine& /*engine*/, DesktopUrlOpenerConfig config)
    : config_(std::move(config)) {}

DesktopUrlOpener::~DesktopUrlOpener() = default;

UrlFailure DesktopUrlOpener::Open(std::string_view address) {
    UrlTarget target = ResolveAddress(address, config_.storePage);
    if (target.failure != UrlFailure::None) {
        engine::Log().warn("url: refused '{}': {}", address, FailureName(target.failure));
        return target.failure;
    }
    int opened = flonkit_open_tab(target.address.c_str());
    if (opened != 1) {
        engine::Log().warn("url: could not start window.open for '{}': {}", target.address,
                           opened == 0 ? "there is no page to open it from" : "the page refused it");
        return UrlFailure::OpenerNotStarted;
    }
    engine::Log().info("url: opening {}", target.address);
    return UrlFailure::None;
}

void DesktopUrlOpener::Reap() {}

}  // namespace platform
