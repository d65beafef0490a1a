/*
 * Links the local best score and the medal and points achievements to the games service through
 * its events. SignIn registers the handlers and starts two requests; a successful sign-in loads
 * the leaderboard's information, whose arrival opens score reports and evens out the two best
 * scores. Achievement progress is not stored here: each refresh reads the percentage the service
 * holds, adds the run's share and reports the sum.
 */
#include "game/services/IOSStatsManager.h"

#include <algorithm>
#include <climits>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "game/core/GameManager.h"
#include "game/services/StatsManager.h"

namespace flonkit {
namespace {

// Needs a current game manager that has its stats manager.
StatsManager& Stats() { return *GameManager::Current->statsManager; }

}  // namespace

platform::GamesService* IOSStatsManager::Service() const { return GetEngine().GetSystem<platform::GamesService>(); }

int IOSStatsManager::NarrowScore(std::int64_t score) {
    // 3,000,000,000 becomes 2,147,483,647; a plain cast would turn it negative, and SyncScore
    // would then take the local best for the higher one.
    return static_cast<int>(std::clamp<std::int64_t>(score, INT_MIN, INT_MAX));
}

void IOSStatsManager::SignIn() {
    platform::GamesService* games = Service();
    if (!games) return;
    // Each handler is removed before it is added, so calling SignIn again does not register it
    // twice. All three are in place before the requests below, whose answers arrive through them.
    games->onAuthFinished.Remove<&IOSStatsManager::OnAuthFinished>(this);
    games->onAuthFinished.Add<&IOSStatsManager::OnAuthFinished>(this);
    games->onLeaderboardInfoLoaded.Remove<&IOSStatsManager::OnLeaderboardInfoLoaded>(this);
    games->onLeaderboardInfoLoaded.Add<&IOSStatsManager::OnLeaderboardInfoLoaded>(this);
    games->onAchievementsLoaded.Remove<&IOSStatsManager::OnAchievementsLoaded>(this);
    games->onAchievementsLoaded.Add<&IOSStatsManager::OnAchievementsLoaded>(this);
    games->Authenticate(platform::SignInInteractivity::CanPromptOnce);
    games->LoadAchievements();
}

void IOSStatsManager::OnDestroy() {
    // The service outlives the scene's objects: leave none of this manager's handlers behind.
    if (platform::GamesService* games = Service()) {
        games->onAuthFinished.Remove<&IOSStatsManager::OnAuthFinished>(this);
        games->onLeaderboardInfoLoaded.Remove<&IOSStatsManager::OnLeaderboardInfoLoaded>(this);
        games->onAchievementsLoaded.Remove<&IOSStatsManager::OnAchievementsLoaded>(this);
    }
}

void IOSStatsManager::OnAuthFinished(const platform::GamesResult& result) {
    platform::GamesService* games = Service();
    // Answers one sign-in, successful or not; SignIn must run again for another result to be
    // handled. The leaderboard handler stays registered, so every later load syncs again.
    games->onAuthFinished.Remove<&IOSStatsManager::OnAuthFinished>(this);
    if (result.Success()) games->LoadLeaderboardInfo(LEADERBOARD_ID);
}

void IOSStatsManager::OnLeaderboardInfoLoaded(const platform::LeaderboardInfo& result) {
    if (!result.Success()) return;
    // Must be set before SyncScore, which may call ReportScore, and that sends nothing while this
    // is false.
    leaderboardConnected = true;
    SyncScore(NarrowScore(result.localPlayerScore), result.leaderboardId);
}

void IOSStatsManager::OnAchievementsLoaded(const platform::GamesResult& result) {
    Service()->onAchievementsLoaded.Remove<&IOSStatsManager::OnAchievementsLoaded>(this);
    if (result.Success()) achievementsConnected = true;
}

void IOSStatsManager::ReportScore(int score) {
    // The local best is raised first, so a run finished without a connection still counts and can
    // be sent by a later sync.
    if (Stats().HighScore() < score) Stats().SetHighScore(score);
    if (!leaderboardConnected) return;
    Service()->ReportScore(score, LEADERBOARD_ID, [](bool) { engine::Log().debug("Score Reported"); }, 0);
}

void IOSStatsManager::SyncScore(int score, const std::string& /*leaderboardId*/) {
    // The higher side wins: local 90 against 120 stores 120, local 120 against 90 reports 120, and
    // equal scores do nothing.
    int best = Stats().HighScore();
    if (best < score)
        Stats().SetHighScore(score);
    else if (score < best)
        ReportScore(best);
}

void IOSStatsManager::RefreshLocalAchievements(int score) {
    RefreshMedalAchievements(score);
    RefreshPointsAchievements(score);
}

void IOSStatsManager::RefreshMedalAchievements(int score) {
    auto ids = MedalAchievements(*this, StatsManager::MedalFor(score));
    if (!ids) return;
    platform::GamesService* games = Service();
    if (!games) return;
    // A first medal completes at once; the 10 and 25 runs' ones gain a tenth and 4 % a run.
    const double gains[] = {100, 10, 4};
    // The gains follow the order of the identifiers: first medal, 10 runs, 25 runs. A 10-run
    // achievement at 30 goes to 40, a 25-run one at 96 to 100, and a completed one is not reported
    // again.
    for (std::size_t i = 0; i < 3; ++i) {
        double p = games->AchievementPercent(*(*ids)[i]);
        if (p < 100) games->ReportProgress(*(*ids)[i], p + gains[i], true);
    }
}

void IOSStatsManager::RefreshPointsAchievements(int score) {
    platform::GamesService* games = Service();
    if (!games) return;
    const std::pair<const std::string*, float> targets[] = {
        {&ACHIEVEMENT10_1KPOINTS, 1000.0f}, {&ACHIEVEMENT11_10KPOINTS, 10000.0f}, {&ACHIEVEMENT12_25KPOINTS, 25000.0f}};
    for (auto [id, target] : targets) {
        double p = games->AchievementPercent(*id);
        if (p >= 100) continue;
        // Points add up over runs: 250 points with 10 % already held give 35 % towards 1,000, 12.5
        // % towards 10,000 and 11 % towards 25,000.
        float percent = static_cast<float>(score) / target * 100.0f + static_cast<float>(p);
        games->ReportProgress(*id, percent, true);
    }
}

void IOSStatsManager::ShowLeaderBoards() {
    if (platform::GamesService* games = Service()) games->ShowLeaderboardUI();
}

void IOSStatsManager::ShowAchievements() {
    if (platform::GamesService* games = Service()) games->ShowAchievementsUI();
}

}  // namespace flonkit
