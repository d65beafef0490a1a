#include "platform/games/GamesService.h"

#include <array>
#include <charconv>
#include <utility>

#include "engine/log/Log.h"

namespace platform {
namespace {

constexpr std::array<std::pair<GamesFailure, std::string_view>, 9> kFailureNames{{
    {GamesFailure::None, "None"},
    {GamesFailure::StartUpFailed, "StartUpFailed"},
    {GamesFailure::SignInFailed, "SignInFailed"},
    {GamesFailure::SignInCanceled, "SignInCanceled"},
    {GamesFailure::NetworkError, "NetworkError"},
    {GamesFailure::NotSignedIn, "NotSignedIn"},
    {GamesFailure::LeaderboardUnavailable, "LeaderboardUnavailable"},
    {GamesFailure::UnknownIdentifier, "UnknownIdentifier"},
    {GamesFailure::Internal, "Internal"},
}};

// "Name" or "Name extra": the failure, and what follows the first blank.
std::pair<GamesFailure, std::string_view> Split(std::string_view text) {
    std::size_t blank = text.find(' ');
    std::string_view name = text.substr(0, blank);
    std::string_view rest = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
    return {GamesFailureFromString(name).value_or(GamesFailure::Internal), rest};
}

}  // namespace

std::string_view ToString(GamesFailure failure) {
    for (auto& [kind, name] : kFailureNames)
        if (kind == failure) return name;
    return "Internal";
}

std::optional<GamesFailure> GamesFailureFromString(std::string_view text) {
    for (auto& [kind, name] : kFailureNames)
        if (name == text) return kind;
    return std::nullopt;
}

GamesStartUp GamesService::InitializeInstance(const GamesClientConfiguration& configuration) {
    GamesStartUp started = StartUp(configuration);
    startUp_ = started.failure;
    return started;
}

GamesStartUp GamesService::Activate() {
    if (startUp_ == GamesFailure::None) return {};
    return {GamesFailure::StartUpFailed, "the games library is not initialised"};
}

GamesHandle GamesService::Next(const char* event, std::function<void(const platform::Answer&, GamesFailure)> then) {
    GamesHandle handle = ++lastHandle_;
    completions_[handle] = {event, std::move(then)};
    return handle;
}

GamesHandle GamesService::Authenticate(SignInInteractivity interactivity, std::function<void(GamesFailure)> onDone) {
    // The prompt shows once a launch at most; every later sign-in is silent.
    bool mayPrompt = interactivity == SignInInteractivity::CanPromptOnce && !prompted_;
    if (mayPrompt) prompted_ = true;
    GamesHandle handle = Next(kSignedIn, [this, onDone = std::move(onDone)](const platform::Answer&, GamesFailure f) {
        signedIn_ = f == GamesFailure::None;
        if (onDone) onDone(f);
        onAuthFinished.Raise(GamesResult{f});
    });
    SignIn(handle, mayPrompt);
    return handle;
}

GamesHandle GamesService::LoadScores(const std::string& leaderboardId, Completion onLoaded) {
    GamesHandle handle = Next(kScoresLoaded, [onLoaded = std::move(onLoaded)](const platform::Answer&, GamesFailure f) {
        if (onLoaded) onLoaded(f == GamesFailure::None);
    });
    LoadScoresOf(handle, leaderboardId);
    return handle;
}

GamesHandle GamesService::LoadLeaderboardInfo(const std::string& leaderboardId) {
    GamesHandle handle = Next(kLeaderboardInfo, [this, leaderboardId](const platform::Answer& a, GamesFailure f) {
        LeaderboardInfo info{f, leaderboardId, 0};
        std::string_view score = Split(a.text).second;
        if (f == GamesFailure::None &&
            std::from_chars(score.data(), score.data() + score.size(), info.localPlayerScore).ec != std::errc())
            info.localPlayerScore = 0;
        onLeaderboardInfoLoaded.Raise(info);
    });
    LoadInfoOf(handle, leaderboardId);
    return handle;
}

GamesHandle GamesService::LoadAchievements() {
    GamesHandle handle = Next(kAchievementsLoaded, [this](const platform::Answer&, GamesFailure f) {
        onAchievementsLoaded.Raise(GamesResult{f});
    });
    LoadAchievementsOf(handle);
    return handle;
}

namespace {
// A completion for the submissions: told whether the service took it.
std::function<void(const platform::Answer&, GamesFailure)> Confirming(GamesService::Completion onDone) {
    return [onDone = std::move(onDone)](const platform::Answer&, GamesFailure f) {
        if (onDone) onDone(f == GamesFailure::None);
    };
}
}  // namespace

GamesHandle GamesService::ReportScore(std::int64_t score, const std::string& leaderboardId, Completion onDone,
                                      std::int64_t /*context*/) {
    GamesHandle handle = Next(kScoreReported, Confirming(std::move(onDone)));
    SubmitScore(handle, leaderboardId, score);
    return handle;
}

GamesHandle GamesService::IncrementAchievement(const std::string& achievementId, int steps, Completion onDone) {
    GamesHandle handle = Next(kAchievementIncremented, Confirming(std::move(onDone)));
    AddSteps(handle, achievementId, steps);
    return handle;
}

GamesHandle GamesService::ReportProgress(const std::string& achievementId, double percent, bool showsCompletionBanner,
                                         Completion onDone) {
    GamesHandle handle = Next(kProgressReported, Confirming(std::move(onDone)));
    SetProgress(handle, achievementId, percent, showsCompletionBanner);
    return handle;
}

void GamesService::AnswerRequest(const char* event, GamesHandle handle, GamesFailure failure, std::string extra) {
    std::string text(ToString(failure));
    if (!extra.empty()) text += ' ' + extra;
    Answer(event, handle, std::move(text));
}

void GamesService::Receive(const platform::Answer& answer) {
    auto found = completions_.find(answer.number);
    if (found == completions_.end() || found->second.event != answer.event) {
        engine::Log().debug("games: {} for request {}, which was never made or is answered", answer.event,
                            answer.number);
        return;
    }
    auto then = std::move(found->second.then);
    completions_.erase(found);
    GamesFailure failure = Split(answer.text).first;
    if (debugLog_ && failure != GamesFailure::None)
        engine::Log().debug("games: {} {} failed: {}", answer.event, answer.number, ToString(failure));
    if (then) then(answer, failure);
}

}  // namespace platform
