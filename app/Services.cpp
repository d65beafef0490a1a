#include "app/Services.h"

#include <string>

#include "game/core/Helpers.h"
#include "game/services/AndroidStatsManager.h"
#include "platform/ads/DesktopAds.h"
#include "platform/games/DesktopGames.h"
#include "platform/net/DesktopHttp.h"
#include "platform/net/DesktopNetworkTime.h"
#include "platform/notifications/DesktopNotifications.h"
#include "platform/popups/DesktopPopups.h"
#include "platform/share/DesktopShare.h"
#include "platform/share/PicturesFolder.h"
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

void InstallDesktopServices(engine::Engine& engine, const GameConfig& config, const std::filesystem::path& dataDir,
                            bool systemClock, bool sharesInDataDir) {
    platform::DesktopUrlOpenerConfig url;
    url.command = {config.desktop.urlOpener.command};
    url.storePage = StorePageTemplate(config.store.androidPage);
    auto& opener = engine.AddSystem<platform::DesktopUrlOpener>(engine, url);

    platform::DesktopPopupsConfig popups;
    popups.toastSeconds = static_cast<float>(config.desktop.popups.toastSeconds);
    auto& shown = engine.AddSystem<platform::DesktopPopups>(engine, popups);

    platform::DesktopShareConfig share{.directory = config.desktop.share.directory};
    if (share.directory.empty() && sharesInDataDir && !dataDir.empty()) share.directory = dataDir / "shared";
    // The pictures folder is looked up at the first share, off the frame loop: a session that
    // shares nothing never asks.
    if (share.directory.empty() && !sharesInDataDir) share.findDirectory = [] { return platform::FindPicturesFolder(); };
    engine.AddSystem<platform::DesktopShare>(engine, std::move(share));

    // Downloads: only the games catalogue and its icons ask, and only with a server configured.
    engine.AddSystem<platform::DesktopHttp>(engine);

    auto& ads = engine.AddSystem<platform::DesktopAds>(engine, AdsConfig(config.desktop.ads));
    ads.openUrl = [&opener](const std::string& address) { opener.Open(address); };

    // The games service keeps its own file next to the settings, as a real one keeps its state
    // (in memory for a session on a made-up calendar, whose scores no player made).
    const DesktopGamesServiceConfig& games = config.desktop.gamesService;
    engine.AddSystem<platform::DesktopGames>(
        engine, platform::DesktopGamesConfig{.signInSucceeds = games.signInSucceeds,
                                             .leaderboardLoadFails = games.leaderboardLoadFails,
                                             .latency = static_cast<float>(games.latency),
                                             .file = dataDir.empty() || !systemClock ? std::filesystem::path()
                                                                                     : dataDir / "games.sqlite",
                                             .nowUtc = engine.GetClock().UtcNow(),
                                             .achievements = GamesConsole(config.gamesService)});

    engine.AddSystem<platform::DesktopNetworkTime>(
        engine, platform::DesktopNetworkTimeConfig{.host = config.networkTime.host,
                                                   .port = config.networkTime.port,
                                                   .dateUrl = config.networkTime.dateUrl,
                                                   .readReply = &Helpers::NtpReplyTime});

    if (!systemClock) return;
    auto& notes = engine.AddSystem<platform::DesktopNotifications>(
        engine, platform::DesktopNotificationsConfig{dataDir, config.desktop.notifications.toasts});
    notes.showToast = [&shown](const std::string& text) { shown.ShowToast(text); };
}

}  // namespace flonkit
