// The games service as a desktop player meets it: sign-in that succeeds or fails as configured
// (and a leaderboard that can be told to fail its loads), answers after a configured latency
// counted in unscaled frame time, and the service's own leaderboard and achievements screens,
// drawn over the game as modal windows with a Close button (Escape closes them too): the
// player's best and place among a few stand-in players, and each achievement's name, its
// steps or percent and whether it is unlocked.
// Its state (the best score on each leaderboard, every achievement's progress) lives in its own
// SQLite file, apart from the settings, so it survives restarts as a real service's would:
// changes reach the file within about a second and when the service closes (the engine's
// shutdown, or its destruction), the file is checked at opening and a damaged one set aside.
// A file that cannot be used leaves the service keeping its state in memory for the launch. A
// file that does not exist yet is made once the first frames are up (at the engine's
// kStoreFileFrame), or at the first flush if that comes sooner.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/backends/sqlite/SqliteFile.h"
#include "platform/core/Overlay.h"
#include "platform/games/GamesService.h"

namespace platform {

// An achievement as the service's console defines it.
struct GamesAchievementDefinition {
    std::string id;
    std::string name;    // what the achievements screen calls it
    int totalSteps = 0;  // incremental: steps to unlock it; 0 for one reported in percent
};

struct DesktopGamesConfig {
    struct Player {
        std::string name;
        std::int64_t best;
    };

    bool signInSucceeds = true;
    bool leaderboardLoadFails = false;  // the leaderboard's scores and information fail to load
    float latency = 0.5f;               // seconds from a request to its answer
    std::filesystem::path file;         // where the state is kept; empty: in memory only
    float flushSeconds = 1;             // a change older than this is written to the file
    engine::DateTime nowUtc{};          // names a damaged file set aside
    std::string playerName = "You";
    std::vector<Player> otherPlayers = {{"Ada", 212}, {"Basil", 140}, {"Cleo", 77}, {"Dmitri", 31}, {"Edda", 9}};
    // The console's achievements; empty: any identifier is taken and named by itself.
    std::vector<GamesAchievementDefinition> achievements;
};

class DesktopGames final : public GamesService {
public:
    explicit DesktopGames(engine::Engine& engine, DesktopGamesConfig config = {});
    ~DesktopGames() override;  // closes the file

    double AchievementPercent(const std::string& achievementId) const override;

    // What it holds, for tests: the player's best on a board (0 if none), an achievement's steps.
    std::int64_t Best(const std::string& leaderboardId) const;
    std::int64_t Steps(const std::string& achievementId) const;
    bool Unlocked(const std::string& achievementId) const;

    // Which of its screens is up.
    enum class Screen { None, Leaderboard, Achievements };
    Screen Showing() const;
    // The file: how it opened, whether it is in use, and changes not yet written to it.
    engine::SqliteOpenStatus FileStatus() const { return fileStatus_; }
    bool FileOpen() const { return file_ != nullptr; }
    bool HasPendingWrites() const { return !dirtyBoards_.empty() || !dirtyAchievements_.empty(); }
    // Writes pending changes now; false when the file refused them (they stay pending).
    bool Flush();
    // Writes what is pending and lets go of the file; later changes stay in memory.
    void Close();

    void AfterUpdate() override;  // latencies and the flush timer, in unscaled frame time
    void Shutdown() override { Close(); }

protected:
    GamesStartUp StartUp(const GamesClientConfiguration& configuration) override;
    void SignIn(GamesHandle handle, bool mayPrompt) override;
    void LoadScoresOf(GamesHandle handle, const std::string& leaderboardId) override;
    void LoadInfoOf(GamesHandle handle, const std::string& leaderboardId) override;
    void LoadAchievementsOf(GamesHandle handle) override;
    void SubmitScore(GamesHandle handle, const std::string& leaderboardId, std::int64_t score) override;
    void AddSteps(GamesHandle handle, const std::string& achievementId, int steps) override;
    void SetProgress(GamesHandle handle, const std::string& achievementId, double percent, bool banner) override;
    void OpenLeaderboardScreen() override;
    void OpenAchievementsScreen() override;

private:
    class Window;
    struct Progress {
        std::int64_t steps = 0;
        double percent = 0;
    };
    struct Reply {
        const char* event;
        GamesHandle handle;
        GamesFailure failure;
        std::string extra;
        float secondsLeft;
        bool signsIn = false;  // a successful sign-in: the player counts as signed in from then on
    };
    friend class Window;

    void Queue(const char* event, GamesHandle handle, GamesFailure failure, std::string extra = {}, bool signsIn = false);
    const GamesAchievementDefinition* Definition(const std::string& id) const;
    // Why an achievement request fails, or None.
    GamesFailure CheckAchievement(const std::string& id) const;
    void Changed();
    engine::SqliteFileLayout Layout();
    void OpenFile();
    void MakeFile();
    engine::SqliteError Load(engine::SqliteDatabase& db);
    engine::SqliteError Prepare(engine::SqliteDatabase& db);

    DesktopGamesConfig config_;
    bool signedIn_ = false;
    std::vector<Reply> replies_;
    std::map<std::string, std::int64_t> best_;
    std::map<std::string, Progress> progress_;
    std::string board_;  // the leaderboard the screen shows: the last one asked about
    std::set<std::string> dirtyBoards_, dirtyAchievements_;
    float pendingFor_ = 0;  // how long the oldest unwritten change has waited
    std::unique_ptr<engine::SqliteFile> file_;
    engine::SqliteOpenStatus fileStatus_ = engine::SqliteOpenStatus::CannotOpen;
    struct Statements {
        engine::SqliteStatement* begin = nullptr;
        engine::SqliteStatement* commit = nullptr;
        engine::SqliteStatement* rollback = nullptr;
        engine::SqliteStatement* saveBest = nullptr;
        engine::SqliteStatement* saveProgress = nullptr;
    } statements_;
    std::unique_ptr<Window> window_;
};

}  // namespace platform
