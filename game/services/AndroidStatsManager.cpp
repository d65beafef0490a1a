#include "game/services/AndroidStatsManager.h"

#include <climits>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/Weak.h"
#include "game/core/GameManager.h"
#include "game/services/StatsManager.h"
#include "platform/games/GamesService.h"

namespace flonkit {
namespace {

StatsManager& Stats() { return *GameManager::Current->statsManager; }

// Whole steps of a quotient, truncated towards zero; a quotient past what a step count holds stops there.
int Steps(float quotient) { return quotient >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(quotient); }

}  // namespace

platform::GamesService* AndroidStatsManager::Service() const {
    return GetEngine().GetSystem<platform::GamesService>();
}

void AndroidStatsManager::UseIdentifiers(const GamesServiceConfig& ids) {
    LEADERBOARD_ID = ids.leaderboard;
    std::string* fields[] = {&ACHIEVEMENT1_FIRSTBRONZE, &ACHIEVEMENT2_FIRSTSILVER, &ACHIEVEMENT3_FIRSTGOLD,
                             &ACHIEVEMENT4_BRONZE10,    &ACHIEVEMENT5_SILVER10,    &ACHIEVEMENT6_GOLD10,
                             &ACHIEVEMENT7_BRONZE25,    &ACHIEVEMENT8_SILVER25,    &ACHIEVEMENT9_GOLD25,
                             &ACHIEVEMENT10_1KPOINTS,   &ACHIEVEMENT11_10KPOINTS,  &ACHIEVEMENT12_25KPOINTS};
    for (std::size_t i = 0; i < ids.achievements.size(); ++i) *fields[i] = ids.achievements[i];
}

std::vector<platform::GamesAchievementDefinition> GamesConsole(const GamesServiceConfig& ids) {
    struct Entry {
        const char* name;
        int steps;
    };
    constexpr Entry kEntries[] = {
        {"First bronze", 2},     {"First silver", 2},      {"First gold", 2},        {"10 bronze runs", 10},
        {"10 silver runs", 10},  {"10 gold runs", 10},     {"25 bronze runs", 25},   {"25 silver runs", 25},
        {"25 gold runs", 25},    {"1,000 points", 10000},  {"10,000 points", 10000}, {"25,000 points", 10000},
    };  // in the order of kAchievementNames
    std::vector<platform::GamesAchievementDefinition> console;
    for (std::size_t i = 0; i < ids.achievements.size(); ++i)
        console.push_back({ids.achievements[i], kEntries[i].name, kEntries[i].steps});
    return console;
}

void AndroidStatsManager::Start() {
    platform::GamesService* games = Service();
    if (!games) return;
    // The library's start-up: every step that fails stops the sign-in for this launch.
    platform::GamesClientConfiguration config;
    platform::GamesStartUp started = games->InitializeInstance(config);
    if (started.failure == platform::GamesFailure::None) {
        games->SetDebugLogEnabled(true);
        started = games->Activate();
    }
    if (started.failure != platform::GamesFailure::None) {
        engine::Log().error("androidstatsinitfailed:{}", started.message);
        return;
    }
    AuthenticatePlayer();
}

void AndroidStatsManager::AuthenticatePlayer() {
    platform::GamesService* games = Service();
    if (!games) return;
    // The service outlives the scene: an answer for a manager that has gone does nothing.
    games->Authenticate(platform::SignInInteractivity::CanPromptOnce,
                        [self = engine::Weak<AndroidStatsManager>(this)](platform::GamesFailure status) {
                            AndroidStatsManager* manager = self.Get();
                            if (!manager) return;
                            if (status != platform::GamesFailure::None) {
                                manager->StartRoutine(manager->AuthenticatePlayerRoutine(10));
                                return;
                            }
                            platform::GamesService* service = manager->Service();
                            service->LoadScores(manager->LEADERBOARD_ID, [self](bool success) {
                                AndroidStatsManager* m = self.Get();
                                if (!m) return;
                                if (success)
                                    m->isConnected = true;
                                else
                                    engine::Log().warn("Error retrieving leaderboardi");
                            });
                        });
}

engine::Routine AndroidStatsManager::AuthenticatePlayerRoutine(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    AuthenticatePlayer();
}

void AndroidStatsManager::ReportScore(int score) {
    if (Stats().HighScore() < score) Stats().SetHighScore(score);
    if (!isConnected) return;
    // Every run is submitted, not only a new best: the service keeps the player's best.
    Service()->ReportScore(score, LEADERBOARD_ID, [](bool) { engine::Log().debug("Score Reported"); });
}

void AndroidStatsManager::SyncScore(int score) {
    int best = Stats().HighScore();
    if (best < score)
        Stats().SetHighScore(score);
    else if (score < best)
        ReportScore(best);
}

void AndroidStatsManager::RefreshLocalAchievements(int score) {
    // A run finished while not connected keeps none of its progress for later.
    if (!isConnected) return;
    RefreshMedalAchievements(score);
    RefreshPointsAchievements(score);
}

void AndroidStatsManager::RefreshMedalAchievements(int score) {
    auto ids = MedalAchievements(*this, StatsManager::MedalFor(score));
    if (!ids) return;
    // A first medal takes 2 steps on the console, so one medal run unlocks it; the others
    // count one step a medal run.
    platform::GamesService* games = Service();
    const int steps[] = {2, 1, 1};
    for (std::size_t i = 0; i < 3; ++i) games->IncrementAchievement(*(*ids)[i], steps[i], [](bool) {});
}

void AndroidStatsManager::RefreshPointsAchievements(int score) {
    // Each points achievement has 10000 steps: 10 a point for 1,000 points, 1 for 10,000 and
    // 0.4 for 25,000, truncated per run.
    float x = static_cast<float>(score) * 10000.0f;
    platform::GamesService* games = Service();
    games->IncrementAchievement(ACHIEVEMENT12_25KPOINTS, Steps(x / 25000.0f), [](bool) {});
    games->IncrementAchievement(ACHIEVEMENT11_10KPOINTS, Steps(x / 10000.0f), [](bool) {});
    games->IncrementAchievement(ACHIEVEMENT10_1KPOINTS, Steps(x / 1000.0f), [](bool) {});
}

void AndroidStatsManager::ShowLeaderBoards() {
    if (platform::GamesService* games = Service()) games->ShowLeaderboardUI();
}

void AndroidStatsManager::ShowAchievements() {
    if (platform::GamesService* games = Service()) games->ShowAchievementsUI();
}

}  // namespace flonkit
