#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "engine/log/Log.h"
#include "game/services/AndroidStatsManager.h"
#include "game/services/IOSStatsManager.h"
#include "game/services/StatsManager.h"
#include "platform/games/DesktopGames.h"
#include "platform/games/ScriptedGames.h"
#include "support/HeadlessGame.h"

using platform::GamesFailure;
using platform::GamesRequest;
using Kind = platform::GamesRequest::Kind;

namespace {

// The game with the scripted games service the scene puts in when the application gives none.
struct StatsGame : testing_support::HeadlessGame {
    StatsGame()
        : games(*Engine().GetSystem<platform::ScriptedGames>()),
          stats(*Game().statsManager),
          android(*stats.androidStatsManager),
          ios(*stats.iosStatsManager) {}

    // The sign-in and the leaderboard load both answer.
    void Connect() {
        games.FinishSignIn(games.Last(Kind::SignIn));
        sim.Step(1);
        games.FinishLoadingScores(games.Last(Kind::LoadScores));
        sim.Step(1);
        ASSERT_TRUE(android.isConnected);
    }
    void FailSignIn() {
        games.FinishSignIn(games.Last(Kind::SignIn), GamesFailure::NetworkError);
        sim.Step(1);
    }
    // What the game-over screen does with a run's score each time it opens.
    void GameOverScreen(int score) {
        stats.ReportScore(score);
        stats.RefreshLocalAchievements(score);
    }
    std::vector<std::pair<std::string, std::int64_t>> Increments() const {
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (auto& r : games.Of(Kind::Increment)) out.emplace_back(r.id, r.value);
        return out;
    }
    std::vector<std::int64_t> ScoresSubmitted() const {
        std::vector<std::int64_t> out;
        for (auto& r : games.Of(Kind::ReportScore)) out.push_back(r.value);
        return out;
    }

    platform::ScriptedGames& games;
    flonkit::StatsManager& stats;
    flonkit::AndroidStatsManager& android;
    flonkit::IOSStatsManager& ios;
};

TEST(AndroidStatsManager, SignsInBeforeTheFirstFrameWithThePromptAllowed) {
    StatsGame g;
    EXPECT_EQ(g.games.startUps, 1);
    EXPECT_TRUE(g.games.DebugLogEnabled());
    ASSERT_EQ(g.games.Count(Kind::SignIn), 1);
    EXPECT_TRUE(g.games.Of(Kind::SignIn)[0].flag);
    EXPECT_FALSE(g.android.isConnected);
    // Signed in: the leaderboard loads under the configured identifier, and its answer connects.
    g.games.FinishSignIn(g.games.Last(Kind::SignIn));
    g.sim.Step(1);
    ASSERT_EQ(g.games.Count(Kind::LoadScores), 1);
    EXPECT_EQ(g.games.Of(Kind::LoadScores)[0].id, g.android.LEADERBOARD_ID);
    EXPECT_EQ(g.android.LEADERBOARD_ID, flonkit::GamesServiceConfig{}.leaderboard);
    EXPECT_FALSE(g.android.isConnected) << "not before the leaderboard has answered";
    g.games.FinishLoadingScores(g.games.Last(Kind::LoadScores));
    g.sim.Step(1);
    EXPECT_TRUE(g.android.isConnected);
}

TEST(AndroidStatsManager, AFailedSignInIsRetriedSilentlyEvery10SecondsOfGameTime) {
    StatsGame g;
    for (int attempt = 1; attempt <= 4; ++attempt) {
        SCOPED_TRACE(attempt);
        g.FailSignIn();
        g.Seconds(9.9);
        EXPECT_EQ(g.games.Count(Kind::SignIn), attempt) << "not before 10 s";
        g.Seconds(0.15);
        ASSERT_EQ(g.games.Count(Kind::SignIn), attempt + 1);
    }
    auto signIns = g.games.Of(Kind::SignIn);
    EXPECT_TRUE(signIns.front().flag) << "the first may prompt";
    for (std::size_t i = 1; i < signIns.size(); ++i) EXPECT_FALSE(signIns[i].flag) << "retry " << i << " is silent";
    EXPECT_EQ(g.games.PromptsShown(), 1);
    EXPECT_EQ(g.games.Count(Kind::LoadScores), 0);
}

TEST(AndroidStatsManager, TheRetryStandsStillWhileTheGameIsPaused) {
    StatsGame g;
    g.Seconds(3);
    g.FailSignIn();
    g.Seconds(4);
    g.Game().PauseToggle();
    g.Seconds(30);
    EXPECT_EQ(g.games.Count(Kind::SignIn), 1) << "paused: the wait stands still";
    g.Game().PauseToggle();
    g.Seconds(5.9);
    EXPECT_EQ(g.games.Count(Kind::SignIn), 1);
    g.Seconds(0.2);
    EXPECT_EQ(g.games.Count(Kind::SignIn), 2) << "10 s of game time after the failure";
}

TEST(AndroidStatsManager, AFailedLeaderboardLoadIsLoggedAndNotRetried) {
    engine::LogCapture log;
    StatsGame g;
    g.games.FinishSignIn(g.games.Last(Kind::SignIn));
    g.sim.Step(1);
    g.games.FinishLoadingScores(g.games.Last(Kind::LoadScores), GamesFailure::LeaderboardUnavailable);
    g.sim.Step(1);
    EXPECT_TRUE(log.Contains("Error retrieving leaderboardi"));
    EXPECT_FALSE(g.android.isConnected);
    g.Seconds(60);
    EXPECT_EQ(g.games.Count(Kind::SignIn), 1);
    EXPECT_EQ(g.games.Count(Kind::LoadScores), 1);
    g.GameOverScreen(120);
    EXPECT_TRUE(g.ScoresSubmitted().empty()) << "no remote reporting for the rest of the launch";
    EXPECT_TRUE(g.Increments().empty());
}

TEST(AndroidStatsManager, AFailedLibraryStartUpIsLoggedAndNotRetried) {
    engine::LogCapture log;
    engine::Simulation sim;
    auto& games = sim.GetEngine().AddSystem<platform::ScriptedGames>(sim.GetEngine());
    games.startUpFailure = "no games library on this device";
    flonkit::BuildGameScene(sim.GetEngine());
    sim.Step(1);
    EXPECT_TRUE(log.Contains("androidstatsinitfailed:no games library on this device"));
    sim.RunFor(30);
    EXPECT_EQ(games.startUps, 1);
    EXPECT_EQ(games.Count(Kind::SignIn), 0);
}

TEST(AndroidStatsManager, MedalAndPointsStepsFollowTheRunsScore) {
    StatsGame g;
    g.Connect();
    struct Case {
        int score;
        int medal;  // 0 none, 1 bronze, 2 silver, 3 gold
        std::int64_t points25k, points10k, points1k;
    };
    for (auto [score, medal, p25, p10, p1] : {Case{24, 0, 9, 24, 240}, Case{25, 1, 10, 25, 250}, Case{50, 2, 20, 50, 500},
                                             Case{99, 2, 39, 99, 990}, Case{100, 3, 40, 100, 1000}, Case{7, 0, 2, 7, 70},
                                             Case{2, 0, 0, 2, 20}, Case{3, 0, 1, 3, 30}}) {
        SCOPED_TRACE(score);
        g.games.requests.clear();
        g.GameOverScreen(score);
        auto& a = g.android;
        std::vector<std::pair<std::string, std::int64_t>> expected;
        const std::string* medals[4][3] = {
            {},
            {&a.ACHIEVEMENT1_FIRSTBRONZE, &a.ACHIEVEMENT4_BRONZE10, &a.ACHIEVEMENT7_BRONZE25},
            {&a.ACHIEVEMENT2_FIRSTSILVER, &a.ACHIEVEMENT5_SILVER10, &a.ACHIEVEMENT8_SILVER25},
            {&a.ACHIEVEMENT3_FIRSTGOLD, &a.ACHIEVEMENT6_GOLD10, &a.ACHIEVEMENT9_GOLD25},
        };
        if (medal > 0) expected = {{*medals[medal][0], 2}, {*medals[medal][1], 1}, {*medals[medal][2], 1}};
        expected.insert(expected.end(),
                        {{a.ACHIEVEMENT12_25KPOINTS, p25}, {a.ACHIEVEMENT11_10KPOINTS, p10}, {a.ACHIEVEMENT10_1KPOINTS, p1}});
        EXPECT_EQ(g.Increments(), expected);
    }
}

TEST(AndroidStatsManager, ARevivedRunCountsItsWholeScoreAndMedalAgain) {
    StatsGame g;
    g.Connect();
    g.GameOverScreen(30);  // the first life
    g.GameOverScreen(30);  // revived, the game-over screen opens again with the run's whole score
    EXPECT_EQ(g.games.steps[g.android.ACHIEVEMENT1_FIRSTBRONZE], 4);
    EXPECT_EQ(g.games.steps[g.android.ACHIEVEMENT4_BRONZE10], 2);
    EXPECT_EQ(g.games.steps[g.android.ACHIEVEMENT10_1KPOINTS], 600);
    EXPECT_EQ(g.ScoresSubmitted(), (std::vector<std::int64_t>{30, 30}));
}

TEST(AndroidStatsManager, ReportScoreRaisesTheBestLocallyAndSubmitsOnlyWhenConnected) {
    struct Case {
        const char* name;
        bool connected;
        int best, score;
        int bestAfter;
        std::vector<std::int64_t> submitted;
    };
    const Case cases[] = {
        {"connected, a new best", true, 10, 40, 40, {40}},
        {"connected, below the best: still submitted", true, 40, 10, 40, {10}},
        {"before sign-in, a new best: kept locally only", false, 10, 40, 40, {}},
        {"before sign-in, below the best", false, 40, 10, 40, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatsGame g;
        EXPECT_EQ(g.stats.HighScore(), 0) << "a fresh installation";
        EXPECT_EQ(g.stats.GamesPlayedCount(), -1);
        if (c.connected) g.Connect();
        g.stats.SetHighScore(c.best);
        g.GameOverScreen(c.score);
        EXPECT_EQ(g.stats.HighScore(), c.bestAfter);
        EXPECT_EQ(g.sim.Store().GetInt("highScore"), c.bestAfter);
        EXPECT_EQ(g.ScoresSubmitted(), c.submitted);
        if (!c.connected) {
            EXPECT_TRUE(g.Increments().empty()) << "a run's progress is dropped when not connected";
        }
    }
}

TEST(AndroidStatsManager, EveryScoreReportLogsScoreReportedWhateverTheAnswer) {
    engine::LogCapture log;
    StatsGame g;
    g.Connect();
    for (GamesFailure answer : {GamesFailure::None, GamesFailure::NetworkError}) {
        g.stats.ReportScore(5);
        g.games.Confirm(g.games.Of(Kind::ReportScore).back(), answer);
        g.sim.Step(1);
    }
    int reported = 0;
    for (auto& m : log.Messages()) reported += m.find("Score Reported") != std::string::npos;
    EXPECT_EQ(reported, 2);
}

TEST(StatsSyncScore, RaisesTheLocalBestOrReportsItBack) {
    struct Case {
        int best, remote;
        int bestAfter;
        std::vector<std::int64_t> submitted;
    };
    StatsGame g;
    g.Connect();
    g.ios.leaderboardConnected = true;
    for (auto c : {Case{10, 30, 30, {}}, Case{30, 10, 30, {30}}, Case{20, 20, 20, {}}}) {
        SCOPED_TRACE(testing::Message() << "best " << c.best << ", service " << c.remote);
        for (bool apple : {false, true}) {
            SCOPED_TRACE(apple ? "Apple" : "Android");
            g.games.requests.clear();
            g.stats.SetHighScore(c.best);
            if (apple)
                g.ios.SyncScore(c.remote, g.ios.LEADERBOARD_ID);
            else
                g.android.SyncScore(c.remote);
            EXPECT_EQ(g.stats.HighScore(), c.bestAfter);
            EXPECT_EQ(g.ScoresSubmitted(), c.submitted);
        }
    }
}

TEST(StatsManager, TheScreensOpenWhetherSignedInOrNot) {
    StatsGame g;
    g.stats.ShowLeaderBoards();
    g.stats.ShowAchievements();
    EXPECT_EQ(g.games.Count(Kind::ShowLeaderboard), 1);
    EXPECT_EQ(g.games.Count(Kind::ShowAchievements), 1);
}

TEST(StatsManager, MedalsByScore) {
    using flonkit::Medal;
    for (auto [score, medal] : {std::pair{0, Medal::None}, {24, Medal::None}, {25, Medal::Bronze}, {49, Medal::Bronze},
                                {50, Medal::Silver}, {99, Medal::Silver}, {100, Medal::Gold}, {INT_MAX, Medal::Gold}}) {
        SCOPED_TRACE(score);
        EXPECT_EQ(flonkit::StatsManager::MedalFor(score), medal);
    }
}

TEST(IOSStatsManager, SignsInThenLoadsTheBoardAndSyncsTheBestWithHandlersRegisteredOnce) {
    StatsGame g;
    g.ios.SignIn();
    g.ios.SignIn();  // registered once however often
    EXPECT_EQ(g.games.onAuthFinished.Count(), 1);
    EXPECT_EQ(g.games.onAchievementsLoaded.Count(), 1);
    g.games.FinishSignIn(g.games.Last(Kind::SignIn));
    g.sim.Step(1);
    EXPECT_EQ(g.games.onAuthFinished.Count(), 0) << "unregistered after its call";
    ASSERT_EQ(g.games.Count(Kind::LoadLeaderboardInfo), 1);
    EXPECT_EQ(g.games.Of(Kind::LoadLeaderboardInfo)[0].id, "highscore_fk");
    EXPECT_FALSE(g.ios.leaderboardConnected);
    // The service's score is a 64-bit number; past what the best score holds it stops there.
    g.games.FinishLeaderboardInfo(g.games.Last(Kind::LoadLeaderboardInfo), 5'000'000'000LL);
    g.sim.Step(1);
    EXPECT_TRUE(g.ios.leaderboardConnected);
    EXPECT_EQ(g.stats.HighScore(), INT_MAX);
    g.games.FinishLoadingAchievements(g.games.Last(Kind::LoadAchievements));
    g.sim.Step(1);
    EXPECT_TRUE(g.ios.achievementsConnected);
    EXPECT_EQ(g.games.onAchievementsLoaded.Count(), 0);
    // Connected: a score goes to the board under its Apple identifier.
    g.ios.ReportScore(12);
    ASSERT_EQ(g.games.Count(Kind::ReportScore), 1);
    EXPECT_EQ(g.games.Of(Kind::ReportScore)[0].id, "highscore_fk");
}

TEST(IOSStatsManager, AFailedSignInOrLoadConnectsNothing) {
    StatsGame g;
    g.ios.SignIn();
    g.games.FinishSignIn(g.games.Last(Kind::SignIn), GamesFailure::SignInCanceled);
    g.games.FinishLoadingAchievements(g.games.Last(Kind::LoadAchievements), GamesFailure::NotSignedIn);
    g.sim.Step(1);
    EXPECT_EQ(g.games.Count(Kind::LoadLeaderboardInfo), 0);
    EXPECT_FALSE(g.ios.achievementsConnected);
    EXPECT_FALSE(g.ios.leaderboardConnected);
    g.ios.ReportScore(12);
    EXPECT_EQ(g.games.Count(Kind::ReportScore), 0);
    EXPECT_EQ(g.stats.HighScore(), 12);
}

TEST(IOSStatsManager, ReportsPercentagesFromTheServicesProgressWithTheCompletionBanner) {
    struct Report {
        std::string id;
        double percent;
    };
    struct Case {
        const char* name;
        int score;
        std::vector<std::pair<std::string, double>> held;  // the service's progress before the run
        std::vector<Report> expected;
    };
    const Case cases[] = {
        {"a first gold run", 100, {},
         {{"FirstGold_FK", 100}, {"Gold10_FK", 10}, {"Gold25_FK", 4}, {"1kPoints_FK", 10}, {"10kPoints_FK", 1},
          {"25kPoints_FK", 0.4f}}},
        {"gold near the end: each below 100 still reports, 100 no more", 120,
         {{"FirstGold_FK", 100}, {"Gold10_FK", 99.5}, {"Gold25_FK", 96}, {"1kPoints_FK", 100}, {"10kPoints_FK", 99.9}},
         {{"Gold10_FK", 109.5}, {"Gold25_FK", 100}, {"10kPoints_FK", 1.2f + 99.9f}, {"25kPoints_FK", 0.48f}}},
        {"a run of 7 points: no medal", 7, {{"1kPoints_FK", 99.5}},
         {{"1kPoints_FK", 0.7f + 99.5f}, {"10kPoints_FK", 0.07f}, {"25kPoints_FK", 0.028f}}},
        {"silver", 60, {{"FirstSilver_FK", 0}},
         {{"FirstSilver_FK", 100}, {"Silver10_FK", 10}, {"Silver25_FK", 4}, {"1kPoints_FK", 6}, {"10kPoints_FK", 0.6f},
          {"25kPoints_FK", 0.24f}}},
    };
    StatsGame g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.games.requests.clear();
        g.games.percent.clear();
        for (auto& [id, p] : c.held) g.games.percent[id] = p;
        // Not signed in: the Apple variant does not check.
        g.ios.RefreshLocalAchievements(c.score);
        auto reports = g.games.Of(Kind::ReportProgress);
        ASSERT_EQ(reports.size(), c.expected.size());
        for (std::size_t i = 0; i < reports.size(); ++i) {
            SCOPED_TRACE(reports[i].id);
            EXPECT_EQ(reports[i].id, c.expected[i].id);
            EXPECT_FLOAT_EQ(static_cast<float>(reports[i].percent), static_cast<float>(c.expected[i].percent));
            EXPECT_TRUE(reports[i].flag) << "asks the service to tell the player on completion";
        }
    }
}

}  // namespace

namespace {

TEST(StatsManager, WithTheDesktopServiceARunsScoreAndStepsReachItUnderTheConsolesIdentifiers) {
    engine::Simulation sim;
    auto& games = sim.GetEngine().AddSystem<platform::DesktopGames>(
        sim.GetEngine(), platform::DesktopGamesConfig{.latency = 0.2f,
                                                      .achievements = flonkit::GamesConsole(flonkit::GamesServiceConfig{})});
    flonkit::GameManager& game = flonkit::BuildGameScene(sim.GetEngine());
    sim.RunFor(1);
    flonkit::AndroidStatsManager& android = *game.statsManager->androidStatsManager;
    ASSERT_TRUE(android.isConnected);
    game.statsManager->ReportScore(120);
    game.statsManager->RefreshLocalAchievements(120);
    sim.RunFor(0.5);
    EXPECT_EQ(games.Best(android.LEADERBOARD_ID), 120);
    EXPECT_TRUE(games.Unlocked(android.ACHIEVEMENT3_FIRSTGOLD));
    EXPECT_EQ(games.Steps(android.ACHIEVEMENT6_GOLD10), 1);
    EXPECT_EQ(games.Steps(android.ACHIEVEMENT10_1KPOINTS), 1200);
    EXPECT_EQ(games.Steps(android.ACHIEVEMENT12_25KPOINTS), 48);
    game.statsManager->ShowLeaderBoards();
    EXPECT_EQ(games.Showing(), platform::DesktopGames::Screen::Leaderboard);
}

}  // namespace
