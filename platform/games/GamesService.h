// The platform's games service: the player's sign-in, one leaderboard that keeps each player's
// best score, and achievements, in both of the forms the game's two platforms use: incremental
// ones that gain steps (Android) and ones whose progress is reported in percent (Apple). It
// also opens its own leaderboard and achievements screens over the game.
//
// Limits: the sign-in may show its prompt to the player once a launch (the first request that
// may prompt); every later request signs in silently. Scores and progress reach the service
// only while the player is signed in (otherwise the request fails with NotSignedIn), and an
// identifier the service's console does not define fails with UnknownIdentifier. Submissions
// are fire-and-forget: the service keeps the best score and never lowers progress.
//
// Depends on: the mailbox. Completions are called, and events raised, only from answers
// delivered at the start of a frame. Requests are numbered by this interface (1, 2, 3...), so
// a replay's answers find the same requests. Implementations: DesktopGames (the screens drawn
// in the game's window, its state in its own file), ScriptedGames (tests and replays).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Event.h"
#include "platform/core/Service.h"

namespace platform {

enum class GamesFailure {
    None,
    StartUpFailed,          // the games library could not be set up
    SignInFailed,           // the service turned the sign-in down
    SignInCanceled,         // the player closed the sign-in prompt
    NetworkError,           // the service could not be reached
    NotSignedIn,            // a request that needs a signed-in player came without one
    LeaderboardUnavailable, // the leaderboard's scores could not be loaded
    UnknownIdentifier,      // no leaderboard or achievement of that identifier on the console
    Internal,               // anything else the service reports
};
std::string_view ToString(GamesFailure failure);
std::optional<GamesFailure> GamesFailureFromString(std::string_view text);

using GamesHandle = std::int64_t;

// How a sign-in may meet the player.
enum class SignInInteractivity {
    CanPromptOnce,  // the prompt may show, at most once a launch; silent after that
    NoPrompt,       // silent only
};

// The games library's client configuration; the game builds it with every default.
struct GamesClientConfiguration {
    bool enableSavedGames = false;
    bool requestEmail = false;
};

// What the library's start-up says: None, or StartUpFailed with the library's own words.
struct GamesStartUp {
    GamesFailure failure = GamesFailure::None;
    std::string message;
};

// The outcome of a request, as handlers receive it.
struct GamesResult {
    GamesFailure failure = GamesFailure::None;
    bool Success() const { return failure == GamesFailure::None; }
};

// A leaderboard's information: whether it loaded, and the signed-in player's all-time score on
// the global board (0 when the player has none).
struct LeaderboardInfo {
    GamesFailure failure = GamesFailure::None;
    std::string leaderboardId;
    std::int64_t localPlayerScore = 0;
    bool Success() const { return failure == GamesFailure::None; }
};

class GamesService : public Service {
public:
    using Completion = std::function<void(bool success)>;

    explicit GamesService(engine::Engine& engine) : Service(engine, "games") {}

    // The library: set up with a configuration, debug logging, and made the application's
    // social platform. A failed start-up leaves the service unusable for the launch.
    GamesStartUp InitializeInstance(const GamesClientConfiguration& configuration);
    void SetDebugLogEnabled(bool enabled) { debugLog_ = enabled; }
    bool DebugLogEnabled() const { return debugLog_; }
    GamesStartUp Activate();

    // Signs the player in; `onDone` gets the outcome, and onAuthFinished is raised with it.
    GamesHandle Authenticate(SignInInteractivity interactivity, std::function<void(GamesFailure)> onDone = {});
    bool SignedIn() const { return signedIn_; }
    // How many sign-ins showed the prompt this launch (0 or 1).
    int PromptsShown() const { return prompted_ ? 1 : 0; }

    // Loads the leaderboard's scores; `onLoaded` gets whether they came.
    GamesHandle LoadScores(const std::string& leaderboardId, Completion onLoaded);
    // Loads the leaderboard's information; onLeaderboardInfoLoaded is raised with it.
    GamesHandle LoadLeaderboardInfo(const std::string& leaderboardId);
    // Loads the achievements' state; onAchievementsLoaded is raised when they came.
    GamesHandle LoadAchievements();

    // Submits a run's score (the service keeps the best). `context` is the Apple board's tag.
    GamesHandle ReportScore(std::int64_t score, const std::string& leaderboardId, Completion onDone = {},
                            std::int64_t context = 0);
    // Adds `steps` to an incremental achievement.
    GamesHandle IncrementAchievement(const std::string& achievementId, int steps, Completion onDone = {});
    // Reports an achievement's progress in percent (over 100 counts as 100); with
    // `showsCompletionBanner` the service tells the player when it completes.
    GamesHandle ReportProgress(const std::string& achievementId, double percent, bool showsCompletionBanner,
                               Completion onDone = {});
    // The service's progress of an achievement in percent, as far as this device knows it
    // (0 for one it has never heard of).
    virtual double AchievementPercent(const std::string& achievementId) const = 0;

    // The service's own screens, over the game.
    void ShowLeaderboardUI() { OpenLeaderboardScreen(); }
    void ShowAchievementsUI() { OpenAchievementsScreen(); }

    // Apple's handlers register here (remove before add, to register once).
    Event<const GamesResult&> onAuthFinished;
    Event<const LeaderboardInfo&> onLeaderboardInfoLoaded;
    Event<const GamesResult&> onAchievementsLoaded;

    // Requests still waiting for their answer.
    std::size_t Waiting() const { return completions_.size(); }

    // The answers, as Answer::event; the number is the request's handle and the text the
    // GamesFailure's name ("None" for success), for leaderboard.info followed by a blank and
    // the player's score.
    static constexpr const char* kSignedIn = "signin";
    static constexpr const char* kScoresLoaded = "scores.loaded";
    static constexpr const char* kLeaderboardInfo = "leaderboard.info";
    static constexpr const char* kAchievementsLoaded = "achievements.loaded";
    static constexpr const char* kScoreReported = "score.reported";
    static constexpr const char* kAchievementIncremented = "achievement.incremented";
    static constexpr const char* kProgressReported = "achievement.reported";

protected:
    // The requests as an implementation serves them, numbers given. None may call back: they
    // answer through Answer(), now or later, from any thread.
    virtual GamesStartUp StartUp(const GamesClientConfiguration& configuration) = 0;
    virtual void SignIn(GamesHandle handle, bool mayPrompt) = 0;
    virtual void LoadScoresOf(GamesHandle handle, const std::string& leaderboardId) = 0;
    virtual void LoadInfoOf(GamesHandle handle, const std::string& leaderboardId) = 0;
    virtual void LoadAchievementsOf(GamesHandle handle) = 0;
    virtual void SubmitScore(GamesHandle handle, const std::string& leaderboardId, std::int64_t score) = 0;
    virtual void AddSteps(GamesHandle handle, const std::string& achievementId, int steps) = 0;
    virtual void SetProgress(GamesHandle handle, const std::string& achievementId, double percent, bool banner) = 0;
    virtual void OpenLeaderboardScreen() = 0;
    virtual void OpenAchievementsScreen() = 0;

    // Any thread: answers request `handle`.
    void AnswerRequest(const char* event, GamesHandle handle, GamesFailure failure, std::string extra = {});

    void Receive(const platform::Answer& answer) final;

private:
    GamesHandle Next(const char* event, std::function<void(const platform::Answer&, GamesFailure)> then);

    struct Pending {
        std::string event;
        std::function<void(const platform::Answer&, GamesFailure)> then;
    };
    GamesHandle lastHandle_ = 0;
    std::map<GamesHandle, Pending> completions_;
    std::optional<GamesFailure> startUp_;
    bool debugLog_ = false;
    bool prompted_ = false;
    bool signedIn_ = false;
};

}  // namespace platform
