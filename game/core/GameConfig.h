// The values this build is configured with: the store, ad and games-service identifiers, the
// servers the game may reach, and how the desktop stand-ins for the mobile services behave.
// Plain values for game code; reading them from a file is the application's job (app/Config).
// The defaults name no outside server: unless a configuration asks for one, nothing leaves
// the machine.
#pragma once

#include <array>
#include <string>

namespace flonkit {

// The names the twelve achievements' identifiers go under, in the games service's order.
inline constexpr std::array<const char*, 12> kAchievementNames = {
    "ACHIEVEMENT1_FIRSTBRONZE", "ACHIEVEMENT2_FIRSTSILVER", "ACHIEVEMENT3_FIRSTGOLD",
    "ACHIEVEMENT4_BRONZE10",    "ACHIEVEMENT5_SILVER10",    "ACHIEVEMENT6_GOLD10",
    "ACHIEVEMENT7_BRONZE25",    "ACHIEVEMENT8_SILVER25",    "ACHIEVEMENT9_GOLD25",
    "ACHIEVEMENT10_1KPOINTS",   "ACHIEVEMENT11_10KPOINTS",  "ACHIEVEMENT12_25KPOINTS",
};

// The store's web pages for the game; empty when none is configured.
struct StoreConfig {
    std::string androidPage;  // what "market://details?id=X" opens: "{id}" in it becomes X
    std::string iosPage;      // the game's page in the Apple store
};

// The ad network's unit identifiers: a prefix, the publisher account, a slash, the unit.
struct AdUnitsConfig {
    std::string banner = "house-ads-0/1";
    std::string interstitial = "house-ads-0/2";
    std::string rewarded = "house-ads-0/3";
};

// The games service's identifiers (18 characters each on Android).
struct GamesServiceConfig {
    std::string leaderboard = "DESKTOPLEADERBOARD";
    std::array<std::string, 12> achievements = {
        "DESKTOPACHIEVEM001", "DESKTOPACHIEVEM002", "DESKTOPACHIEVEM003", "DESKTOPACHIEVEM004",
        "DESKTOPACHIEVEM005", "DESKTOPACHIEVEM006", "DESKTOPACHIEVEM007", "DESKTOPACHIEVEM008",
        "DESKTOPACHIEVEM009", "DESKTOPACHIEVEM010", "DESKTOPACHIEVEM011", "DESKTOPACHIEVEM012",
    };  // in the order of kAchievementNames
};

struct NetworkTimeConfig {
    std::string host;  // empty: no time server, network time reads as failed
    int port = 123;
    std::string dateUrl;  // the web build's: an http(s) address whose reply's Date is the time; empty: none
};

// Whether the desktop ads answer a load with an ad.
struct AdFill {
    enum class Kind { Always, Never, FailTimes };
    Kind kind = Kind::Always;
    int failTimes = 0;  // FailTimes: loads that fail before every later one fills
};

struct DesktopAdsConfig {
    double loadLatency = 1.0;     // seconds from a load to its answer
    double startupLatency = 0.5;  // seconds from initialisation to its completion
    AdFill fill;
};

struct DesktopGamesServiceConfig {
    bool signInSucceeds = true;
    bool leaderboardLoadFails = false;
    double latency = 0.5;  // seconds from a request to its answer
};

struct DesktopPopupsConfig {
    double toastSeconds = 2.0;  // how long a toast stays up
};

struct DesktopNotificationsConfig {
    bool toasts = true;  // a reminder that falls due while the game runs shows as a toast
};

struct DesktopShareConfig {
    std::string directory;  // where shared pictures and messages go; empty: the data directory's shared/
};

struct UrlOpenerConfig {
    std::string command = "xdg-open";  // started with the address as its only argument
};

// How the desktop stand-ins behave, one entry per service.
struct DesktopConfig {
    DesktopAdsConfig ads;
    DesktopGamesServiceConfig gamesService;
    DesktopPopupsConfig popups;
    DesktopNotificationsConfig notifications;
    DesktopShareConfig share;
    UrlOpenerConfig urlOpener;
};

struct GameConfig {
    std::string gameIdentifier = "com.example.flonkit";  // the store id, reverse-domain form
    StoreConfig store;
    AdUnitsConfig adUnits;
    GamesServiceConfig gamesService;
    std::string catalogueServer;  // base address of the games catalogue; empty: none
    NetworkTimeConfig networkTime;
    DesktopConfig desktop;
};

}  // namespace flonkit
