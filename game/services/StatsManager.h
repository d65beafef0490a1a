// The best score and the count of finished runs, kept in the settings store, and the facade the
// screens use for the games service: scores, achievements and the service's own screens go to
// the platform's variant (AndroidStatsManager; IOSStatsManager offers the same). The best score
// on this device is what the game's own screens show, whatever the service holds.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/scene/Behaviour.h"

namespace flonkit {

class AndroidStatsManager;
class IOSStatsManager;

// The one medal a run earns: the highest it reached.
enum class Medal { None, Bronze, Silver, Gold };

class StatsManager final : public engine::Behaviour {
public:
    static constexpr int BRONZE_MEDAL_THRESHOLD = 25;
    static constexpr int SILVER_MEDAL_THRESHOLD = 50;
    static constexpr int GOLD_MEDAL_THRESHOLD = 100;

    // Gold at 100 and more, silver at 50 to 99, bronze at 25 to 49, none below.
    static Medal MedalFor(int score);

    // Both read and write the settings store at every call ("highScore", default 0;
    // "gamesPlayedCount", default -1 before the first finished run is counted).
    int HighScore() const;
    void SetHighScore(int score);
    int GamesPlayedCount() const;
    void SetGamesPlayedCount(int count);

    // The game-over screen's calls with the run's score, each time it opens.
    void ReportScore(int score);
    void RefreshLocalAchievements(int score);
    // The home screen's buttons.
    void ShowLeaderBoards();
    void ShowAchievements();

    // The two variants, set by the scene assembly.
    IOSStatsManager* iosStatsManager = nullptr;
    AndroidStatsManager* androidStatsManager = nullptr;
};

// The achievements of a medal's colour in the order first, 10, 25, from either variant's
// identifiers; none for a run below bronze.
template <class Variant>
std::optional<std::array<const std::string*, 3>> MedalAchievements(const Variant& v, Medal medal) {
    switch (medal) {
        case Medal::Gold: return {{&v.ACHIEVEMENT3_FIRSTGOLD, &v.ACHIEVEMENT6_GOLD10, &v.ACHIEVEMENT9_GOLD25}};
        case Medal::Silver: return {{&v.ACHIEVEMENT2_FIRSTSILVER, &v.ACHIEVEMENT5_SILVER10, &v.ACHIEVEMENT8_SILVER25}};
        case Medal::Bronze: return {{&v.ACHIEVEMENT1_FIRSTBRONZE, &v.ACHIEVEMENT4_BRONZE10, &v.ACHIEVEMENT7_BRONZE25}};
        case Medal::None: break;
    }
    return std::nullopt;
}

}  // namespace flonkit
