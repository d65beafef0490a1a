/*
 * Passes its calls straight to the settings store or to the Android variant and keeps no copy of
 * the values. The variant's pointer starts null and must be set before the four forwarding methods
 * run.
 */
#include "game/services/StatsManager.h"

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/SettingsKeys.h"
#include "game/services/AndroidStatsManager.h"

namespace flonkit {

// Tested from the highest threshold down, so the first match is the best medal: 75 misses 100,
// reaches 50 and earns silver.
Medal StatsManager::MedalFor(int score) {
    if (score >= GOLD_MEDAL_THRESHOLD) return Medal::Gold;
    if (score >= SILVER_MEDAL_THRESHOLD) return Medal::Silver;
    if (score >= BRONZE_MEDAL_THRESHOLD) return Medal::Bronze;
    return Medal::None;
}

int StatsManager::HighScore() const { return GameManager::Current->dataManager->GetInt(keys::kHighScore, 0); }
// Stores the score without comparing it, so a lower one replaces a higher.
void StatsManager::SetHighScore(int score) { GameManager::Current->dataManager->SetInt(keys::kHighScore, score, false); }
int StatsManager::GamesPlayedCount() const {
    return GameManager::Current->dataManager->GetInt(keys::kGamesPlayedCount, -1);
}
void StatsManager::SetGamesPlayedCount(int count) {
    GameManager::Current->dataManager->SetInt(keys::kGamesPlayedCount, count, false);
}

void StatsManager::ReportScore(int score) { androidStatsManager->ReportScore(score); }
void StatsManager::RefreshLocalAchievements(int score) { androidStatsManager->RefreshLocalAchievements(score); }
void StatsManager::ShowLeaderBoards() { androidStatsManager->ShowLeaderBoards(); }
void StatsManager::ShowAchievements() { androidStatsManager->ShowAchievements(); }

}  // namespace flonkit
