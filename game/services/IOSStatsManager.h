// The games service the way Apple's build uses it: the leaderboard's information syncs the
// best score once it has loaded and gates score reports; achievements are reported in percent,
// each report asking the service to tell the player when it completes, and without checking
// the connection. The three handlers expect to be registered with the service's events once
// each; SignIn does that and starts the sign-in (an Apple build calls it at start-up; the
// Android build, whose facade forwards to AndroidStatsManager, leaves it alone).
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Behaviour.h"
#include "platform/games/GamesService.h"

namespace flonkit {

class IOSStatsManager final : public engine::Behaviour {
public:
    void OnDestroy() override;

    // Registers the three handlers and asks the service to sign in and load the achievements.
    void SignIn();
    void OnAuthFinished(const platform::GamesResult& result);
    void OnLeaderboardInfoLoaded(const platform::LeaderboardInfo& result);
    void OnAchievementsLoaded(const platform::GamesResult& result);

    void ReportScore(int score);
    // `score` is what the service holds; the leaderboard's identifier is not read.
    void SyncScore(int score, const std::string& leaderboardId);
    void RefreshLocalAchievements(int score);
    void RefreshMedalAchievements(int score);
    void RefreshPointsAchievements(int score);
    void ShowLeaderBoards();
    void ShowAchievements();

    // The service's 64-bit score as a best score: beyond what an int holds it stops at its ends.
    static int NarrowScore(std::int64_t score);

    bool leaderboardConnected = false;
    bool achievementsConnected = false;
    std::string LEADERBOARD_ID = "highscore_fk";
    std::string ACHIEVEMENT1_FIRSTBRONZE = "FirstBronze_FK";
    std::string ACHIEVEMENT2_FIRSTSILVER = "FirstSilver_FK";
    std::string ACHIEVEMENT3_FIRSTGOLD = "FirstGold_FK";
    std::string ACHIEVEMENT4_BRONZE10 = "Bronze10_FK";
    std::string ACHIEVEMENT5_SILVER10 = "Silver10_FK";
    std::string ACHIEVEMENT6_GOLD10 = "Gold10_FK";
    std::string ACHIEVEMENT7_BRONZE25 = "Bronze25_FK";
    std::string ACHIEVEMENT8_SILVER25 = "Silver25_FK";
    std::string ACHIEVEMENT9_GOLD25 = "Gold25_FK";
    std::string ACHIEVEMENT10_1KPOINTS = "1kPoints_FK";
    std::string ACHIEVEMENT11_10KPOINTS = "10kPoints_FK";
    std::string ACHIEVEMENT12_25KPOINTS = "25kPoints_FK";

private:
    platform::GamesService* Service() const;
};

}  // namespace flonkit
