#include "game/services/NotificationManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Simulation.h"
#include "engine/log/Log.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/SettingsKeys.h"
#include "game/scene/GameScene.h"
#include "platform/notifications/ScriptedNotifications.h"
#include "support/ScopedTz.h"
#include "support/WebBuild.h"

namespace {

using namespace std::chrono;
using engine::DateTime;
using engine::MakeDate;
using engine::TimeZone;
using platform::LocalNotification;
using platform::ScriptedNotifications;
using testing_support::ScopedTz;

// A launch of the game: a headless engine whose clock reads `utc` in `zone`, the scripted
// notification service, the real scene and its first frame, in which the reminders are made.
struct Launch {
    explicit Launch(DateTime utc, TimeZone zone = TimeZone::Utc(), int highScore = -1) : at(utc) {
        sim.GetClock().Set(utc);
        sim.GetClock().SetZone(zone);
        if (highScore >= 0) sim.Store().SetInt(flonkit::keys::kHighScore, highScore);
        notes = &sim.GetEngine().AddSystem<ScriptedNotifications>(sim.GetEngine());
        game = &flonkit::BuildGameScene(sim.GetEngine());
        sim.Step(1);
    }
    // When each pending reminder goes off, on the local wall clock.
    std::vector<DateTime> LocalTimes() {
        std::vector<DateTime> out;
        for (const LocalNotification& n : notes->pending)
            out.push_back(sim.GetClock().Zone().ToLocal(at + seconds{n.delaySeconds}));
        return out;
    }

    DateTime at;  // the clock's reading in the first frame
    engine::Simulation sim;
    ScriptedNotifications* notes = nullptr;
    flonkit::GameManager* game = nullptr;
};

std::string Quoting(int score) {
    return "You can do better than " + std::to_string(score) + ". Come back for more flonkits!";
}

TEST(Reminders, FallAtSevenInTheEveningOneThreeSixAndElevenDaysAfterTheRefresh) {
    struct Case {
        const char* what;
        const char* tz;          // the system's rules for this zone, or null for a fixed offset
        int fixedOffset;         // minutes, when tz is null
        DateTime localRefresh;   // the wall clock at the launch
        std::int64_t firstDelay;  // seconds
    };
    const std::int64_t hour = 3600, minute = 60;
    for (const Case& c : {
             Case{"one minute before midnight", nullptr, 60, MakeDate(2026, 6, 10, 23, 59), 19 * hour + minute},
             {"one minute after midnight", nullptr, 60, MakeDate(2026, 6, 11, 0, 1), 42 * hour + 59 * minute},
             {"a fraction of a second is truncated", nullptr, -300, MakeDate(2026, 6, 10, 23, 59, 0, 600),
              19 * hour + minute - 1},
             {"Berlin, clocks go back on the 25th", "Europe/Berlin", 0, MakeDate(2026, 10, 22, 12), 31 * hour},
             {"Berlin at 23:59 in summer", "Europe/Berlin", 0, MakeDate(2026, 7, 1, 23, 59), 19 * hour + minute},
             {"New York, clocks go forward on the 8th", "America/New_York", 0, MakeDate(2026, 3, 4, 8), 35 * hour},
         }) {
        SCOPED_TRACE(c.what);
        ScopedTz tz(c.tz ? c.tz : "UTC");
        const TimeZone zone = c.tz ? TimeZone::System() : TimeZone::Fixed(c.fixedOffset);
        Launch launch(zone.ToUtc(c.localRefresh), zone);
        ASSERT_EQ(launch.notes->pending.size(), 4u);
        EXPECT_EQ(launch.notes->pending[0].delaySeconds, c.firstDelay);
        const DateTime evening = floor<days>(c.localRefresh) + hours{19};
        const std::vector<DateTime> expected = {evening + days{1}, evening + days{3}, evening + days{6},
                                                evening + days{11}};
        std::vector<DateTime> local = launch.LocalTimes();
        // Whole seconds of delay from a reading with a fraction fall that fraction short.
        for (DateTime& l : local) l = ceil<seconds>(l);
        EXPECT_EQ(local, expected);
    }
}

TEST(Reminders, ACrossTheChangeOfClocksDelayIsAnHourLongerOrShorterThanPlainDays) {
    SKIP_WITHOUT(testing_support::kNoZoneRules);
    ScopedTz berlin("Europe/Berlin");
    // 22 October 2026, noon in Berlin (summer time, UTC+2); winter time from the 25th.
    Launch launch(MakeDate(2026, 10, 22, 10), TimeZone::System());
    const auto& p = launch.notes->pending;
    ASSERT_EQ(p.size(), 4u);
    const std::int64_t day = 86400;
    EXPECT_EQ(p[1].delaySeconds - p[0].delaySeconds, 2 * day + 3600) << "the 25th has 25 hours";
    EXPECT_EQ(p[3].delaySeconds - p[0].delaySeconds, 10 * day + 3600);
    // 2 November, 19:00 CET is 18:00 UTC.
    EXPECT_EQ(MakeDate(2026, 10, 22, 10) + seconds{p[3].delaySeconds}, MakeDate(2026, 11, 2, 18));
}

TEST(Reminders, QuoteTheBestScoreUnderTheGamesNameWithFreshIdentifiers) {
    Launch fresh(MakeDate(2026, 6, 10, 12));
    ASSERT_EQ(fresh.notes->pending.size(), 4u);
    for (const LocalNotification& n : fresh.notes->pending) {
        EXPECT_EQ(n.title, "Flonkit");
        EXPECT_EQ(n.message, Quoting(0)) << "a fresh installation has no best score";
    }

    // A run beats the best: the game over stores 57, then refreshes.
    fresh.game->dataManager->SetInt(flonkit::keys::kHighScore, 57, false);
    fresh.notes->requests.clear();
    fresh.game->notificationManager->RefreshSchedule();
    using Kind = ScriptedNotifications::Request::Kind;
    const auto& r = fresh.notes->requests;
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].kind, Kind::CancelAll) << "the old reminders go first";
    const auto& p = fresh.notes->pending;
    ASSERT_EQ(p.size(), 4u) << "replaced, not added to";
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_EQ(r[i + 1].kind, Kind::Schedule);
        EXPECT_EQ(p[i].message, Quoting(57));
        EXPECT_EQ(p[i].identifier, static_cast<int>(5 + i));
    }
}

TEST(Reminders, ThePermissionIsMarkedAsAskedOnTheFirstStartAndEachMessageIsLogged) {
    engine::LogCapture log;
    auto level = engine::Log().level();
    engine::Log().set_level(spdlog::level::debug);
    Launch launch(MakeDate(2026, 6, 10, 12), TimeZone::Utc(), 12);
    engine::Log().set_level(level);
    EXPECT_EQ(launch.sim.Store().GetText("IsNotificationPermissionRequested").value_or(""), "True");
    EXPECT_TRUE(launch.game->notificationManager->IsNotificationPermissionRequested());
    int logged = 0;
    for (const std::string& m : log.Messages()) logged += m == Quoting(12);
    EXPECT_EQ(logged, 4);
}

TEST(Reminders, DelayedUpdateRefreshesAndCancelSchedulesLeavesNonePending) {
    Launch launch(MakeDate(2026, 6, 10, 12));
    auto& manager = *launch.game->notificationManager;
    manager.CancelSchedules();
    EXPECT_TRUE(launch.notes->pending.empty());
    manager.DelayedUpdate();
    EXPECT_EQ(launch.notes->pending.size(), 4u);
}

}  // namespace
