#include "app/Services.h"

#include <string>

#include "platform/ads/DesktopAds.h"
#include "platform/popups/DesktopPopups.h"
#include "platform/url/DesktopUrlOpener.h"

namespace flonkit {
namespace {

// The configuration writes the store page with "{id}" where the game's store id goes.
std::string StorePageTemplate(std::string page) {
    for (auto at = page.find("{id}"); at != std::string::npos; at = page.find("{id}", at)) page.replace(at, 4, "{0}");
    return page;
}

platform::DesktopAdsConfig AdsConfig(const DesktopAdsConfig& c) {
    platform::DesktopAdsConfig out;
    out.startSeconds = static_cast<float>(c.startupLatency);
    out.loadSeconds = static_cast<float>(c.loadLatency);
    using Fill = platform::DesktopAdsConfig::Fill;
    switch (c.fill.kind) {
        case AdFill::Kind::Always: out.fill = Fill::Always(); break;
        case AdFill::Kind::Never: out.fill = Fill::Never(); break;
        case AdFill::Kind::FailTimes: out.fill = Fill::FailThenFill(c.fill.failTimes); break;
    }
    return out;
}

}  // namespace

void InstallDesktopServices(engine::Engine& engine, const GameConfig& config) {
    platform::DesktopUrlOpenerConfig url;
    url.command = {config.desktop.urlOpener.command};
    url.storePage = StorePageTemplate(config.store.androidPage);
    auto& opener = engine.AddSystem<platform::DesktopUrlOpener>(engine, url);

    platform::DesktopPopupsConfig popups;
    popups.toastSeconds = static_cast<float>(config.desktop.popups.toastSeconds);
    engine.AddSystem<platform::DesktopPopups>(engine, popups);

    auto& ads = engine.AddSystem<platform::DesktopAds>(engine, AdsConfig(config.desktop.ads));
    ads.openUrl = [&opener](const std::string& address) { opener.Open(address); };
}

}  // namespace flonkit
