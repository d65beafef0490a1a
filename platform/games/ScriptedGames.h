// The games service for tests and replays: notes every request the game makes, in order, keeps
// the achievements' progress in memory as the requests come (steps added, percentages set, as
// the device's copy of them would), and answers only when the test says so. Answers reach the
// game at the start of the next frame. Left alone it never answers: a sign-in that never ends.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/games/GamesService.h"

namespace platform {

struct GamesRequest {
    enum class Kind {
        SignIn,
        LoadScores,
        LoadLeaderboardInfo,
        LoadAchievements,
        ReportScore,
        Increment,
        ReportProgress,
        ShowLeaderboard,
        ShowAchievements,
    };
    Kind kind;
    GamesHandle handle = 0;
    std::string id;          // the leaderboard or achievement
    std::int64_t value = 0;  // the score, or the steps
    double percent = 0;      // ReportProgress
    bool flag = false;       // SignIn: the prompt may show; ReportProgress: the completion banner
};

class ScriptedGames final : public GamesService {
public:
    using Kind = GamesRequest::Kind;
    explicit ScriptedGames(engine::Engine& engine) : GamesService(engine) {}

    std::vector<GamesRequest> requests;
    // Steps added to each incremental achievement, and the percentages held (at most 100).
    std::map<std::string, std::int64_t> steps;
    std::map<std::string, double> percent;
    // Set to make the library's start-up fail with these words.
    std::string startUpFailure;
    int startUps = 0;

    std::vector<GamesRequest> Of(Kind kind) const {
        std::vector<GamesRequest> out;
        std::copy_if(requests.begin(), requests.end(), std::back_inserter(out), [&](auto& r) { return r.kind == kind; });
        return out;
    }
    int Count(Kind kind) const { return static_cast<int>(Of(kind).size()); }
    // The handle of the latest request of this kind, or 0.
    GamesHandle Last(Kind kind) const {
        auto of = Of(kind);
        return of.empty() ? 0 : of.back().handle;
    }

    // Answers, delivered at the start of the next frame.
    void FinishSignIn(GamesHandle h, GamesFailure f = GamesFailure::None) { AnswerRequest(kSignedIn, h, f); }
    void FinishLoadingScores(GamesHandle h, GamesFailure f = GamesFailure::None) { AnswerRequest(kScoresLoaded, h, f); }
    void FinishLeaderboardInfo(GamesHandle h, std::int64_t score, GamesFailure f = GamesFailure::None) {
        AnswerRequest(kLeaderboardInfo, h, f, std::to_string(score));
    }
    void FinishLoadingAchievements(GamesHandle h, GamesFailure f = GamesFailure::None) {
        AnswerRequest(kAchievementsLoaded, h, f);
    }
    // A submission (score, steps or progress) was taken, or not.
    void Confirm(const GamesRequest& r, GamesFailure f = GamesFailure::None) {
        AnswerRequest(r.kind == Kind::ReportScore  ? kScoreReported
                      : r.kind == Kind::Increment ? kAchievementIncremented
                                                  : kProgressReported,
                      r.handle, f);
    }

    double AchievementPercent(const std::string& id) const override {
        auto found = percent.find(id);
        return found == percent.end() ? 0 : found->second;
    }

protected:
    GamesStartUp StartUp(const GamesClientConfiguration&) override {
        ++startUps;
        if (startUpFailure.empty()) return {};
        return {GamesFailure::StartUpFailed, startUpFailure};
    }
    void SignIn(GamesHandle h, bool mayPrompt) override { Note({Kind::SignIn, h, {}, 0, 0, mayPrompt}); }
    void LoadScoresOf(GamesHandle h, const std::string& id) override { Note({Kind::LoadScores, h, id}); }
    void LoadInfoOf(GamesHandle h, const std::string& id) override { Note({Kind::LoadLeaderboardInfo, h, id}); }
    void LoadAchievementsOf(GamesHandle h) override { Note({Kind::LoadAchievements, h}); }
    void SubmitScore(GamesHandle h, const std::string& id, std::int64_t score) override {
        Note({Kind::ReportScore, h, id, score});
    }
    void AddSteps(GamesHandle h, const std::string& id, int n) override {
        steps[id] += n;
        Note({Kind::Increment, h, id, n});
    }
    void SetProgress(GamesHandle h, const std::string& id, double p, bool banner) override {
        percent[id] = std::max(AchievementPercent(id), std::min(p, 100.0));
        Note({Kind::ReportProgress, h, id, 0, p, banner});
    }
    void OpenLeaderboardScreen() override { Note({Kind::ShowLeaderboard}); }
    void OpenAchievementsScreen() override { Note({Kind::ShowAchievements}); }

private:
    void Note(GamesRequest r) { requests.push_back(std::move(r)); }
};

}  // namespace platform
