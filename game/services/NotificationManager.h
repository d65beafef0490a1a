// Keeps four reminders pending with the platform's local notifications, each quoting the best
// score: at 19:00 local time 1, 3, 6 and 11 days after the day of the last refresh. Every
// launch and every new best score cancels them and schedules four fresh ones, so only a
// player who stays away is reminded. Local time follows the clock's zone rules at each
// reminder's own instant, so one that lies past a summer-time change still comes at 19:00.
// The service is whatever platform::Notifications the application installed.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/time/DateTime.h"

namespace platform {
class Notifications;
}

namespace flonkit {

class NotificationManager final : public engine::Behaviour {
public:
    // Marks the permission as asked for (first start only), then refreshes the schedule.
    void Start() override;

    // Whether this installation has started the manager before; stored, nothing cached.
    bool IsNotificationPermissionRequested() const;
    void SetIsNotificationPermissionRequested(bool requested);

    // Cancels every pending reminder, then schedules 19:00 local tomorrow, and 2, 5 and 10
    // days after that.
    void RefreshSchedule();
    // RefreshSchedule(); nothing in the game calls it.
    void DelayedUpdate();
    // Cancels every pending reminder of the game.
    void CancelSchedules();
    // Schedules one reminder for `scheduleTime`, a local wall-clock reading, to go off after
    // the whole seconds from now until then (the zone's rules at that instant decide when).
    void ScheduleNotification(engine::DateTime scheduleTime);

private:
    platform::Notifications& Service() const;
    // The best score the reminders quote.
    int HighScore() const;
};

}  // namespace flonkit
