#include "platform/notifications/Notifications.h"

#include <limits>

#include "engine/log/Log.h"

namespace platform {

const char* FailureName(NotificationsFailure failure) {
    switch (failure) {
        case NotificationsFailure::None: return "none";
        case NotificationsFailure::DelayOutOfRange: return "delay out of range";
        case NotificationsFailure::TooManyPending: return "too many reminders pending";
        case NotificationsFailure::NotSaved: return "the schedule could not be saved";
        case NotificationsFailure::ScheduleUnreadable: return "the saved schedule was damaged";
    }
    return "?";
}

void Notifications::Receive(const platform::Answer& answer) {
    if (answer.event != "delivered") {
        engine::Log().debug("notifications: unknown answer {}", answer.event);
        return;
    }
    if (answer.number < std::numeric_limits<int>::min() || answer.number > std::numeric_limits<int>::max()) {
        engine::Log().warn("notifications: a reminder came with the identifier {}, which no reminder has",
                           answer.number);
        return;
    }
    Present(answer.text);
    onNotificationDelivered.Raise(static_cast<int>(answer.number));
}

}  // namespace platform
