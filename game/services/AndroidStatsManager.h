// The games service the way the Android build uses it: signs the player in before the first
// frame (retrying silently every 10 s of game time while sign-in fails), loads the leaderboard
// once signed in and from then on reports every finished run's score and its achievement
// steps. A failed leaderboard load or a failed start-up of the library is not retried: the
// game then runs without the service until the next launch, and runs' progress is not kept.
#pragma once

#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "game/core/GameConfig.h"
#include "platform/games/DesktopGames.h"

namespace flonkit {

class AndroidStatsManager final : public engine::Behaviour {
public:
    AndroidStatsManager() { UseIdentifiers(GamesServiceConfig{}); }

    void Start() override;  // the library's start-up, then the first sign-in

    void AuthenticatePlayer();
    // Waits `seconds` of game time (standing still while the game is paused), then signs in again.
    engine::Routine AuthenticatePlayerRoutine(float seconds);

    void ReportScore(int score);
    // `score` is what the service holds for the player.
    void SyncScore(int score);
    void RefreshLocalAchievements(int score);
    void RefreshMedalAchievements(int score);
    void RefreshPointsAchievements(int score);
    void ShowLeaderBoards();
    void ShowAchievements();

    // The console's identifiers, from the build's configuration.
    void UseIdentifiers(const GamesServiceConfig& ids);

    bool isConnected = false;
    std::string LEADERBOARD_ID;
    std::string ACHIEVEMENT1_FIRSTBRONZE, ACHIEVEMENT2_FIRSTSILVER, ACHIEVEMENT3_FIRSTGOLD;
    std::string ACHIEVEMENT4_BRONZE10, ACHIEVEMENT5_SILVER10, ACHIEVEMENT6_GOLD10;
    std::string ACHIEVEMENT7_BRONZE25, ACHIEVEMENT8_SILVER25, ACHIEVEMENT9_GOLD25;
    std::string ACHIEVEMENT10_1KPOINTS, ACHIEVEMENT11_10KPOINTS, ACHIEVEMENT12_25KPOINTS;

private:
    // The games service, or null when none is installed.
    platform::GamesService* Service() const;
};

// The achievements as the games service's console must define them for these identifiers:
// incremental, with 2 steps for the first medals, 10 and 25 for the medal counts and 10000
// for the points. The desktop stand-in is given this list.
std::vector<platform::GamesAchievementDefinition> GamesConsole(const GamesServiceConfig& ids);

}  // namespace flonkit
