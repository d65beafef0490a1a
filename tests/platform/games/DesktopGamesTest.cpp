#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/backends/sqlite/SqliteFile.h"
#include "engine/core/Simulation.h"
#include "platform/games/DesktopGames.h"
#include "support/Click.h"
#include "support/TempDir.h"
#include "support/WebBuild.h"

namespace {

namespace fs = std::filesystem;
using platform::DesktopGames;
using platform::DesktopGamesConfig;
using platform::GamesFailure;

const std::vector<platform::GamesAchievementDefinition> kConsole = {
    {"first", "First medal", 2}, {"ten", "Ten medals", 10}, {"pct", "In percent", 0}};

// The desktop games service in a bare engine, noting how each request was answered.
struct Desk {
    explicit Desk(DesktopGamesConfig config = {.latency = 0.5f, .achievements = kConsole})
        : games(sim.GetEngine().AddSystem<DesktopGames>(sim.GetEngine(), std::move(config))) {}

    // Signs in and waits for the answer; true when it succeeded.
    bool SignIn() {
        std::optional<GamesFailure> outcome;
        games.Authenticate(platform::SignInInteractivity::CanPromptOnce, [&](GamesFailure f) { outcome = f; });
        Seconds(2);
        return outcome == GamesFailure::None;
    }
    // A submission's answer, once its latency has run out.
    std::optional<bool> Answered(std::function<void(platform::GamesService::Completion)> request, double wait = 2) {
        std::optional<bool> taken;
        request([&](bool ok) { taken = ok; });
        Seconds(wait);
        return taken;
    }
    void Seconds(double s) { sim.RunFor(s); }
    // Press and release at a point as a player would; true when the game saw either.
    bool Click(engine::Vector2 at) { return testing_support::Click(sim, at); }

    engine::Simulation sim;
    DesktopGames& games;
};

TEST(DesktopGames, AnswersAfterTheirLatencyAsConfigured) {
    struct Case {
        const char* name;
        bool signInSucceeds, leaderboardLoadFails;
        GamesFailure signIn, scores;
    };
    const Case cases[] = {
        {"all well", true, false, GamesFailure::None, GamesFailure::None},
        {"a failing leaderboard", true, true, GamesFailure::None, GamesFailure::LeaderboardUnavailable},
        {"sign-in refused", false, false, GamesFailure::SignInCanceled, GamesFailure::NotSignedIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d({.signInSucceeds = c.signInSucceeds, .leaderboardLoadFails = c.leaderboardLoadFails, .latency = 1.5f});
        std::optional<GamesFailure> signIn;
        d.games.Authenticate(platform::SignInInteractivity::CanPromptOnce, [&](GamesFailure f) { signIn = f; });
        d.Seconds(1.45);
        EXPECT_FALSE(signIn) << "not before its latency";
        d.Seconds(0.1);
        ASSERT_TRUE(signIn);
        EXPECT_EQ(*signIn, c.signIn);
        EXPECT_EQ(d.games.SignedIn(), c.signIn == GamesFailure::None);
        std::optional<GamesFailure> info;
        d.games.onLeaderboardInfoLoaded.Add([&](const platform::LeaderboardInfo& i) { info = i.failure; });
        std::optional<bool> scores;
        d.games.LoadScores("board", [&](bool ok) { scores = ok; });
        d.games.LoadLeaderboardInfo("board");
        d.Seconds(1.55);
        ASSERT_TRUE(scores && info);
        EXPECT_EQ(*scores, c.scores == GamesFailure::None);
        EXPECT_EQ(*info, c.scores);
    }
}

TEST(DesktopGames, KeepsTheBestScoreAndProgressThatNeverGoesBack) {
    Desk d;
    auto submit = [&](std::int64_t score) {
        return d.Answered([&](auto done) { d.games.ReportScore(score, "board", done); });
    };
    EXPECT_EQ(submit(5), false) << "not signed in";
    EXPECT_EQ(d.games.Best("board"), 0);
    ASSERT_TRUE(d.SignIn());
    for (std::int64_t s : {40, 12, 41, 3}) EXPECT_EQ(submit(s), true);
    EXPECT_EQ(d.games.Best("board"), 41);

    auto increment = [&](const std::string& id, int steps) {
        return d.Answered([&](auto done) { d.games.IncrementAchievement(id, steps, done); }, 0.6);
    };
    EXPECT_EQ(increment("first", 2), true);
    EXPECT_TRUE(d.games.Unlocked("first"));
    EXPECT_EQ(increment("first", 2), true);
    EXPECT_EQ(d.games.Steps("first"), 2) << "no more than its total";
    for (int i = 0; i < 3; ++i) increment("ten", 1);
    EXPECT_EQ(d.games.Steps("ten"), 3);
    EXPECT_DOUBLE_EQ(d.games.AchievementPercent("ten"), 30);
    EXPECT_FALSE(d.games.Unlocked("ten"));
    EXPECT_EQ(increment("nobody-defined-me", 1), false);

    auto report = [&](double p) {
        return d.Answered([&](auto done) { d.games.ReportProgress("pct", p, true, done); }, 0.6);
    };
    EXPECT_EQ(report(60), true);
    EXPECT_EQ(report(20), true);
    EXPECT_DOUBLE_EQ(d.games.AchievementPercent("pct"), 60) << "progress never goes back";
    EXPECT_EQ(report(160), true);
    EXPECT_DOUBLE_EQ(d.games.AchievementPercent("pct"), 100);
    EXPECT_TRUE(d.games.Unlocked("pct"));
}

TEST(DesktopGames, ItsScreensTakeEveryInputAndCloseByTheirButtonOrEscape) {
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Close");
        for (auto screen : {DesktopGames::Screen::Leaderboard, DesktopGames::Screen::Achievements}) {
            Desk d;
            d.SignIn();
            if (screen == DesktopGames::Screen::Leaderboard)
                d.games.ShowLeaderboardUI();
            else
                d.games.ShowAchievementsUI();
            d.sim.Step(1);
            EXPECT_EQ(d.games.Showing(), screen);
            auto buttons = platform::OverlayLayer::Of(d.sim.GetEngine()).VisibleButtons();
            ASSERT_EQ(buttons.size(), 1u);
            EXPECT_EQ(buttons[0].name, "Close");
            EXPECT_FALSE(d.Click({270, 600})) << "a click on the screen does not reach the game";
            EXPECT_EQ(d.games.Showing(), screen) << "nor closes it";
            if (escape) {
                d.sim.PressBack();
                d.sim.Step(2);
            } else {
                EXPECT_FALSE(d.Click(buttons[0].Centre()));
            }
            EXPECT_EQ(d.games.Showing(), DesktopGames::Screen::None);
            EXPECT_TRUE(d.Click({270, 600})) << "closed, the game has its input back";
        }
    }
}

// Rows of a games file, read as another program would.
std::vector<std::string> Rows(const fs::path& file, const char* sql) {
    engine::SqliteDatabase db;
    std::vector<std::string> rows;
    if (db.Open(file, engine::SqliteDatabase::Mode::ReadOnly)) return rows;
    engine::SqliteStatement* query = nullptr;
    if (db.Prepare(sql, query, "read")) return rows;
    while (query->Next()) rows.push_back(std::string(query->Text(0)) + "=" + std::string(query->Text(1)));
    return rows;
}

struct GamesFile : testing::Test {
    testing_support::TempDir dir{"games"};
    fs::path file = dir.path / "games.sqlite";
    DesktopGamesConfig Config() { return {.latency = 0.1f, .file = file, .achievements = kConsole}; }
};

TEST_F(GamesFile, ChangesReachTheFileWithinASecondAndSurviveARestart) {
    {
        Desk d(Config());
        EXPECT_EQ(d.games.FileStatus(), engine::SqliteOpenStatus::Created);
        ASSERT_TRUE(d.SignIn());
        d.games.ReportScore(77, "board");
        d.games.IncrementAchievement("ten", 4);
        d.games.ReportProgress("pct", 35, true);
        d.Seconds(0.9);
        EXPECT_TRUE(Rows(file, "SELECT board, best FROM scores").empty()) << "written together, a second later";
        d.Seconds(0.15);
        EXPECT_EQ(Rows(file, "SELECT board, best FROM scores"), std::vector<std::string>{"board=77"});
        d.games.ReportScore(90, "board");
        d.sim.Step(1);
        EXPECT_TRUE(d.games.HasPendingWrites());
    }  // closed: what was pending goes to the file
    Desk again(Config());
    EXPECT_EQ(again.games.FileStatus(), engine::SqliteOpenStatus::Opened);
    EXPECT_EQ(again.games.Best("board"), 90);
    EXPECT_EQ(again.games.Steps("ten"), 4);
    EXPECT_DOUBLE_EQ(again.games.AchievementPercent("pct"), 35);
}

// A first launch's games file is made with the settings' once the first frames are up (its
// first flush, later, makes it too if it is still to be made); a session that ended before then
// with nothing to write left none.
TEST_F(GamesFile, ANewFileIsMadeOnceTheFirstFramesAreUp) {
    const int kMade = static_cast<int>(engine::Engine::kStoreFileFrame);
    for (int frames : {kMade - 1, kMade}) {
        SCOPED_TRACE(frames);
        fs::remove(file);
        {
            Desk d(Config());
            EXPECT_EQ(d.games.FileStatus(), engine::SqliteOpenStatus::Created);
            EXPECT_FALSE(fs::exists(file));
            d.sim.Step(frames);
            EXPECT_EQ(fs::exists(file), frames == kMade);
            EXPECT_TRUE(d.games.FileOpen());
        }
        EXPECT_EQ(fs::exists(file), frames == kMade);
    }
}

TEST_F(GamesFile, TheEnginesShutdownWritesAndClosesTheFile) {
    Desk d(Config());
    ASSERT_TRUE(d.SignIn());
    d.games.ReportScore(12, "board");
    d.sim.GetEngine().Shutdown();
    EXPECT_FALSE(d.games.FileOpen());
    // Its lock is free and its contents are all there.
    engine::SqliteFileOpen other = engine::SqliteFile::Open(file, {});
    EXPECT_EQ(other.status, engine::SqliteOpenStatus::Opened);
    EXPECT_EQ(Rows(file, "SELECT board, best FROM scores"), std::vector<std::string>{"board=12"});
}

TEST_F(GamesFile, ADamagedFileIsSetAsideAndTheServiceStartsAfresh) {
    {
        std::ofstream out(file, std::ios::binary);
        out << std::string(8192, 'x');
    }
    Desk d(Config());
    EXPECT_EQ(d.games.FileStatus(), engine::SqliteOpenStatus::RecoveredFromCorruption);
    EXPECT_TRUE(d.games.FileOpen());
    EXPECT_EQ(d.games.Best("board"), 0);
    int setAside = 0;
    for (auto& entry : fs::directory_iterator(dir.path))
        setAside += entry.path().filename().string().starts_with("games.sqlite.corrupt-");
    EXPECT_EQ(setAside, 1);
}

// A session that submits a rising score every frame is killed outright; what it had submitted
// more than a second (and a frame) before it died is in the file, and the file is sound.
TEST_F(GamesFile, AKilledSessionLosesNothingOlderThanASecond) {
    SKIP_WITHOUT(testing_support::kNoChildProcesses);
    constexpr float kFrame = 1.0f / 120;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        Desk d(Config());
        if (!d.SignIn()) ::_exit(2);
        for (std::int32_t score = 1;; ++score) {
            d.games.ReportScore(score, "board");
            d.sim.StepFrame(kFrame);
            if (::write(pipeFds[1], &score, sizeof score) != sizeof score) ::_exit(3);
        }
    }
    ::close(pipeFds[1]);
    // Let it run 3 s of frames, then kill it wherever it is.
    std::int32_t last = 0, score = 0;
    while (last < 360 && ::read(pipeFds[0], &score, sizeof score) == sizeof score) last = score;
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;
    ASSERT_GE(last, 360);

    Desk reopened(Config());
    EXPECT_EQ(reopened.games.FileStatus(), engine::SqliteOpenStatus::Opened) << "integrity checked at opening";
    std::int64_t kept = reopened.games.Best("board");
    // The child got at least to `last`; anything submitted more than 1 s + a frame before that is kept.
    std::int64_t newestOld = last - static_cast<std::int32_t>(1.0f / kFrame) - 1;
    EXPECT_GE(kept, newestOld) << "submitted " << last << " or more, kept " << kept;
    RecordProperty("submitted_at_least", last);
    RecordProperty("kept", static_cast<int>(kept));
}

}  // namespace
