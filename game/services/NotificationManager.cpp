#include "game/services/NotificationManager.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/SettingsKeys.h"
#include "platform/notifications/Notifications.h"

namespace flonkit {

using namespace std::chrono;

void NotificationManager::Start() {
    if (!IsNotificationPermissionRequested()) SetIsNotificationPermissionRequested(true);
    RefreshSchedule();
}

bool NotificationManager::IsNotificationPermissionRequested() const {
    return GameManager::Current->dataManager->GetBool(keys::kIsNotificationPermissionRequested, false);
}

void NotificationManager::SetIsNotificationPermissionRequested(bool requested) {
    GameManager::Current->dataManager->SetBool(keys::kIsNotificationPermissionRequested, requested, false);
}

void NotificationManager::RefreshSchedule() {
    CancelSchedules();
    // 19:00 local time tomorrow, counted from today's local midnight.
    const engine::DateTime today = floor<days>(GetEngine().GetClock().LocalNow());
    const engine::DateTime t0 = today + days{1} + hours{19};
    ScheduleNotification(t0);
    ScheduleNotification(t0 + days{2});
    ScheduleNotification(t0 + days{5});
    ScheduleNotification(t0 + days{10});
}

void NotificationManager::DelayedUpdate() { RefreshSchedule(); }

void NotificationManager::CancelSchedules() { Service().CancelAll(); }

void NotificationManager::ScheduleNotification(engine::DateTime scheduleTime) {
    const engine::Clock& clock = GetEngine().GetClock();
    // The wall-clock reading becomes an instant by the zone's rules at that reading, so the
    // offset of the day it falls on counts, not today's.
    const engine::DateTime due = clock.Zone().ToUtc(scheduleTime);
    const std::int64_t delay = duration_cast<seconds>(due - clock.UtcNow()).count();  // towards zero
    const std::string message =
        "You can do better than " + std::to_string(HighScore()) + ". Come back for more flonkits!";
    engine::Log().debug("{}", message);  // development log only: a session stays quiet
    platform::Notifications& service = Service();
    const int identifier = service.NextIdentifier();
    service.Schedule({identifier, GameManager::GAME_NAME, message, delay});
}

platform::Notifications& NotificationManager::Service() const {
    auto* service = GetEngine().GetSystem<platform::Notifications>();
    if (!service) throw engine::SceneError("NotificationManager: no notification service is installed");
    return *service;
}

int NotificationManager::HighScore() const {
    // StatsManager::HighScore reads this key; the reminders read it the same way.
    return GameManager::Current->dataManager->GetInt(keys::kHighScore, 0);
}

}  // namespace flonkit
