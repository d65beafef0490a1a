#include "platform/notifications/DesktopNotifications.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Simulation.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/SettingsKeys.h"
#include "game/scene/GameScene.h"
#include "game/services/NotificationManager.h"
#include "support/ScopedTz.h"
#include "support/StandInPage.h"
#include "support/TempDir.h"
#include "support/WebBuild.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using engine::DateTime;
using engine::MakeDate;
using platform::DesktopNotifications;
using platform::NotificationsFailure;
using platform::PendingNotification;
using platform::ScheduleFile;

// A data directory of this test's own, removed afterwards.
class DataDir {
public:
    explicit DataDir(const std::string& name) : dir_("flonkit-reminders-" + name) {}
    const fs::path& Path() const { return dir_.path; }
    fs::path File() const { return dir_.path / ScheduleFile::kName; }
    void Write(const std::string& text) const { std::ofstream(File()) << text; }
    std::string Read() const {
        std::stringstream s;
        s << std::ifstream(File()).rdbuf();
        return s.str();
    }

private:
    testing_support::TempDir dir_;
};

// An engine whose clock reads `utc`, with the desktop service keeping its file in `dir`
// (in memory when empty) and its toasts noted.
struct Desktop {
    explicit Desktop(DateTime utc, const fs::path& dir = {}, bool toasts = true) {
        sim.GetClock().Set(utc);
        service = &sim.GetEngine().AddSystem<DesktopNotifications>(
            sim.GetEngine(), platform::DesktopNotificationsConfig{dir, toasts});
        service->showToast = [this](const std::string& text) { toasts_.push_back(text); };
        service->onNotificationDelivered.Add([this](int id) { delivered.push_back(id); });
    }
    platform::LocalNotification Reminder(std::int64_t delay, std::string message = "Come back") {
        return {service->NextIdentifier(), "Flonkit", std::move(message), delay};
    }

    engine::Simulation sim;
    DesktopNotifications* service = nullptr;
    std::vector<std::string> toasts_;
    std::vector<int> delivered;
};

// The game on the desktop service: `launches` launches one after the other on one data
// directory, at the given UTC instants, each doing `then` after its first frames; returns what
// the file held after the last.
ScheduleFile LaunchTheGame(const DataDir& dir, std::vector<DateTime> launches, int highScore = 0,
                           const std::function<void(flonkit::GameManager&)>& then = {}) {
    for (DateTime at : launches) {
        engine::SimulationConfig config;
        config.dataDir = dir.Path();
        config.startUtc = at;
        engine::Simulation sim(config);
        sim.Store().SetInt(flonkit::keys::kHighScore, highScore);
        sim.GetEngine().AddSystem<DesktopNotifications>(sim.GetEngine(),
                                                        platform::DesktopNotificationsConfig{dir.Path(), true});
        flonkit::GameManager& game = flonkit::BuildGameScene(sim.GetEngine());
        sim.Step(2);
        if (then) {
            then(game);
            sim.Step(1);
        }
    }
    return ScheduleFile::Read(dir.File());
}

TEST(DesktopNotifications, EachRefreshReplacesTheScheduleFileAndItOutlastsTheGame) {
    DataDir dir("replace");
    const DateTime monday = MakeDate(2026, 6, 8, 10);
    // Each launch refreshes, and a new best refreshes again.
    ScheduleFile file = LaunchTheGame(dir, {monday, monday + hours{24}}, 57, [](flonkit::GameManager& game) {
        game.notificationManager->RefreshSchedule();
    });
    ASSERT_EQ(file.failure, NotificationsFailure::None) << file.why;
    ASSERT_EQ(file.pending.size(), 4u) << "four refreshes over two launches leave four reminders";
    // The second launch's, 19:00 UTC on Wednesday, Friday, Monday and Saturday.
    const DateTime tuesday = monday + hours{24};
    std::vector<DateTime> due;
    for (const PendingNotification& p : file.pending) {
        EXPECT_EQ(p.title, "Flonkit");
        EXPECT_EQ(p.message, "You can do better than 57. Come back for more flonkits!");
        due.push_back(ceil<seconds>(p.dueUtc));  // the whole seconds of delay lose a fraction
    }
    const DateTime evening = floor<days>(tuesday) + hours{19};
    EXPECT_EQ(due, (std::vector<DateTime>{evening + days{1}, evening + days{3}, evening + days{6}, evening + days{11}}));
    EXPECT_FALSE(fs::exists(dir.File().string() + ".partial"));

    // A new session reads the schedule back before anything changes it.
    Desktop later(tuesday + hours{1}, dir.Path());
    EXPECT_EQ(later.service->OpenStatus(), NotificationsFailure::None);
    EXPECT_EQ(later.service->Pending(), file.pending);
}

TEST(DesktopNotifications, APlayerWhoComesBackEveryDayBeforeSevenIsNeverReminded) {
    DataDir dir("daily");
    const DateTime first = MakeDate(2026, 6, 8, 18, 30);
    std::vector<DateTime> days;
    for (int d = 0; d < 3; ++d) days.push_back(first + std::chrono::days{d});
    ScheduleFile file = LaunchTheGame(dir, days);
    ASSERT_EQ(file.pending.size(), 4u);
    EXPECT_EQ(ceil<seconds>(file.pending[0].dueUtc), MakeDate(2026, 6, 11, 19)) << "pushed on to the day after the last launch";
}

TEST(DesktopNotifications, AReminderThatFallsDueWhileTheGameRunsIsAToast) {
    DataDir dir("toast");
    Desktop d(MakeDate(2026, 6, 8, 10), dir.Path());
    auto soon = d.Reminder(3, "You can do better than 57. Come back for more flonkits!");
    ASSERT_EQ(d.service->Schedule(soon), NotificationsFailure::None);
    ASSERT_EQ(d.service->Schedule(d.Reminder(60)), NotificationsFailure::None);
    d.sim.RunFor(2.9);
    EXPECT_TRUE(d.toasts_.empty());
    d.sim.RunFor(0.2);
    ASSERT_EQ(d.toasts_, std::vector<std::string>{"Flonkit: You can do better than 57. Come back for more flonkits!"});
    EXPECT_EQ(d.delivered, std::vector<int>{soon.identifier});
    ASSERT_EQ(d.service->Pending().size(), 1u) << "a reminder shown is no longer pending";
    EXPECT_EQ(ScheduleFile::Read(dir.File()).pending, d.service->Pending());
    d.sim.RunFor(5);
    EXPECT_EQ(d.toasts_.size(), 1u) << "shown once";

    // Toasts switched off: the reminder still falls due, silently.
    Desktop quiet(MakeDate(2026, 6, 8, 10), {}, false);
    ASSERT_EQ(quiet.service->Schedule(quiet.Reminder(1)), NotificationsFailure::None);
    quiet.sim.RunFor(1.1);
    EXPECT_TRUE(quiet.toasts_.empty());
    EXPECT_EQ(quiet.delivered.size(), 1u);
}

TEST(DesktopNotifications, RemindersThatFellDueWhileTheGameWasClosedAreDropped) {
    DataDir dir("closed");
    {
        Desktop d(MakeDate(2026, 6, 8, 10), dir.Path());
        for (std::int64_t delay : {3600, 7200, 10800}) ASSERT_EQ(d.service->Schedule(d.Reminder(delay)), NotificationsFailure::None);
        d.sim.Step(1);
    }
    Desktop d(MakeDate(2026, 6, 8, 12, 30), dir.Path());
    EXPECT_EQ(d.service->Pending().size(), 1u);
    d.sim.Step(2);
    EXPECT_TRUE(d.toasts_.empty()) << "what the game was not there for is not shown late";
    EXPECT_EQ(ScheduleFile::Read(dir.File()).pending.size(), 1u);
}

TEST(DesktopNotifications, ScheduleRulesDelaysIdentifiersAndRoom) {
    Desktop d(MakeDate(2026, 6, 8, 10));
    EXPECT_EQ(d.service->Schedule(d.Reminder(-1)), NotificationsFailure::DelayOutOfRange);
    EXPECT_EQ(d.service->Schedule(d.Reminder(platform::Notifications::kLongestDelaySeconds + 1)),
              NotificationsFailure::DelayOutOfRange);
    EXPECT_TRUE(d.service->Pending().empty());
    EXPECT_EQ(d.service->NextIdentifier(), 3) << "identifiers count on, used or not";

    ASSERT_EQ(d.service->Schedule({7, "Flonkit", "first", 60}), NotificationsFailure::None);
    ASSERT_EQ(d.service->Schedule({7, "Flonkit", "second", 120}), NotificationsFailure::None);
    ASSERT_EQ(d.service->Pending().size(), 1u) << "the same identifier replaces";
    EXPECT_EQ(d.service->Pending()[0].message, "second");

    for (int id = 100; d.service->Pending().size() < platform::Notifications::kMostPending; ++id)
        ASSERT_EQ(d.service->Schedule({id, "Flonkit", "more", 60}), NotificationsFailure::None);
    EXPECT_EQ(d.service->Schedule({1000, "Flonkit", "one too many", 60}), NotificationsFailure::TooManyPending);
    d.service->CancelAll();
    EXPECT_TRUE(d.service->Pending().empty());
}

TEST(DesktopNotifications, ADamagedScheduleIsSetAsideAndAFreshOneWritten) {
    const std::string good = R"({"format": 1, "reminders": [{"identifier": 1, "title": "Flonkit", "message": "m", )";
    for (const std::string& text : {
             std::string("not json"),
             std::string(R"({"reminders": []})"),
             std::string(R"({"format": 2, "reminders": []})"),
             std::string(R"({"format": 1, "reminders": {}})"),
             good + R"("dueUtc": "2026-02-30T19:00:00.000Z"}]})",
             good + R"("dueUtc": "2026-06-09T19:00:00Z"}]})",
             std::string(R"({"format": 1, "reminders": [{"identifier": "1", "title": "t", "message": "m", "dueUtc": "2026-06-09T19:00:00.000Z"}]})"),
             std::string(R"({"format": 1, "reminders": [{"identifier": 1, "title": "t", "message": "m", "dueUtc": "2026-06-09T19:00:00.000Z"})"),
         }) {
        SCOPED_TRACE(text);
        DataDir dir("damaged");
        dir.Write(text);
        Desktop d(MakeDate(2026, 6, 8, 10), dir.Path());
        EXPECT_EQ(d.service->OpenStatus(), NotificationsFailure::ScheduleUnreadable);
        EXPECT_TRUE(d.service->Pending().empty());
        EXPECT_TRUE(fs::exists(dir.File().string() + ".damaged"));
        ASSERT_EQ(d.service->Schedule(d.Reminder(60)), NotificationsFailure::None);
        d.sim.Step(1);
        EXPECT_EQ(ScheduleFile::Read(dir.File()).pending.size(), 1u);
    }
    DataDir missing("missing");
    Desktop none(MakeDate(2026, 6, 8, 10), missing.Path());
    EXPECT_EQ(none.service->OpenStatus(), NotificationsFailure::None) << "no file is no reminders, not damage";
}

TEST(DesktopNotifications, AScheduleThatCannotBeWrittenStaysPendingWhileTheGameRuns) {
    DataDir dir("unwritable");
    const fs::path notADirectory = dir.Path() / "file";
    std::ofstream(notADirectory) << "a file where the data directory should be";
    Desktop d(MakeDate(2026, 6, 8, 10), notADirectory);
    ASSERT_EQ(d.service->Schedule(d.Reminder(1)), NotificationsFailure::None);
    d.sim.Step(1);
    EXPECT_EQ(d.service->SaveStatus(), NotificationsFailure::NotSaved);
    d.sim.RunFor(1.1);
    EXPECT_EQ(d.toasts_.size(), 1u);
}

TEST(DesktopNotifications, UtcTimesInTheFileReadBackToTheMillisecond) {
    for (DateTime t : {MakeDate(2026, 10, 23, 17, 0, 0, 250), MakeDate(1, 1, 1), MakeDate(9999, 12, 31, 23, 59, 59, 999)}) {
        SCOPED_TRACE(platform::FormatUtc(t));
        EXPECT_EQ(platform::ParseUtc(platform::FormatUtc(t)), t);
    }
    EXPECT_EQ(platform::FormatUtc(MakeDate(2026, 10, 23, 17, 0, 0, 250)), "2026-10-23T17:00:00.250Z");
    for (const char* bad : {"2026-10-23T17:00:00.250", "2026-10-23 17:00:00.250Z", "2026-13-01T00:00:00.000Z",
                            "2026-10-23T24:00:00.000Z", "2026-10-23T17:00:60.000Z", "0000-01-01T00:00:00.000Z",
                            "2026-10-23T17:00:00.25xZ", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(platform::ParseUtc(bad));
    }
}

TEST(DesktopNotifications, TheListingGivesLocalTimesByTheZonesRulesSoonestFirst) {
    SKIP_WITHOUT(testing_support::kNoZoneRules);
    const DateTime now = MakeDate(2026, 10, 22, 10);
    const std::vector<PendingNotification> pending = {
        {4, "Flonkit", "You can do better than 57. Come back for more flonkits!", MakeDate(2026, 11, 2, 18)},
        {1, "Flonkit", "You can do better than 57. Come back for more flonkits!", MakeDate(2026, 10, 23, 17)},
        {9, "Flonkit", "gone", MakeDate(2026, 10, 22, 9)},
        // Due times fall short of 19:00 by the fraction of a second the delay lost.
        {2, "Flonkit", "soon", MakeDate(2026, 10, 25, 17, 59, 59, 400)},
    };
    testing_support::ScopedTz berlin("Europe/Berlin");
    EXPECT_EQ(platform::DescribePending(pending, now, engine::TimeZone::System()),
              "3 reminders pending, in local time:\n"
              "  Fri 2026-10-23 19:00:00 (UTC+02:00)  in 1 d 07 h 00 min  #1  Flonkit: You can do better than 57. "
              "Come back for more flonkits!\n"
              "  Sun 2026-10-25 19:00:00 (UTC+01:00)  in 3 d 08 h 00 min  #2  Flonkit: soon\n"
              "  Mon 2026-11-02 19:00:00 (UTC+01:00)  in 11 d 08 h 00 min  #4  Flonkit: You can do better than 57. "
              "Come back for more flonkits!\n");
    EXPECT_EQ(platform::DescribePending({pending[1]}, now, engine::TimeZone::Fixed(-270)),
              "1 reminder pending, in local time:\n"
              "  Fri 2026-10-23 12:30:00 (UTC-04:30)  in 1 d 07 h 00 min  #1  Flonkit: You can do better than 57. "
              "Come back for more flonkits!\n");
    EXPECT_EQ(platform::DescribePending({pending[2]}, now, engine::TimeZone::Utc()), "No reminders pending.\n");
}

}  // namespace

#ifdef __EMSCRIPTEN__
namespace {

// The web build: once the player allows them, a reminder that falls due is the browser's
// notification rather than a toast; leave is asked for once, at the first reminder; without
// leave, or without notifications at all, it stays a toast.
TEST(WebNotifications, TheBrowserShowsARemindersOnceAllowedAndAToastOtherwise) {
    struct Case {
        const char* permission;  // "": the browser has no notifications
        const char* shown;
        std::vector<std::string> toasts;
        int asked;
    };
    const std::string text = "Flonkit: Come back";
    for (const Case& c : {
             Case{"granted", "Flonkit | Come back", {}, 0},
             Case{"denied", "", {text}, 0},
             Case{"default", "", {text}, 1},
             Case{"", "", {text}, 0},
         }) {
        SCOPED_TRACE(c.permission);
        testing_support::StandInPage page(c.permission);
        emscripten_run_script("Module.flonkitNotifyAsked = false;");  // a fresh launch's
        Desktop d(MakeDate(2026, 6, 8, 10));
        ASSERT_EQ(d.service->Schedule(d.Reminder(1)), NotificationsFailure::None);
        ASSERT_EQ(d.service->Schedule(d.Reminder(100)), NotificationsFailure::None);
        d.sim.RunFor(1.1);
        EXPECT_EQ(d.delivered.size(), 1u);
        EXPECT_EQ(page.Shown(), c.shown);
        EXPECT_EQ(d.toasts_, c.toasts);
        EXPECT_EQ(page.PermissionAsked(), c.asked);
    }
}

}  // namespace
#endif
