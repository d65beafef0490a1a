// Local notifications: reminders the game hands to the device to show later, each with an
// identifier, a title, a message and a delay in whole seconds from the moment it was handed
// over, whether the game is still running then or not; and "cancel all", which drops every
// reminder of the game still pending. Identifiers come from the service's generator.
// Scheduling is fire-and-forget: the game hears nothing back except, while it runs, that a
// reminder fell due (onNotificationDelivered; the desktop also shows it as a toast).
// Limits: delays from 0 to kLongestDelaySeconds (a year); a reminder scheduled under an
// identifier that is pending already replaces it; the service keeps no more than
// kMostPending reminders. Identifiers count 1, 2, 3... in the order asked, from every launch
// (the same in a replay), so only cancel-then-schedule keeps a launch's reminders apart from
// an earlier launch's. Depends on platform/core; the desktop stand-in also on the data
// directory, the engine's clock and, for its toasts, the pop-up service.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Service.h"

namespace platform {

enum class NotificationsFailure {
    None,
    DelayOutOfRange,     // a negative delay, or one longer than kLongestDelaySeconds
    TooManyPending,      // kMostPending are pending already; the new one is dropped
    NotSaved,            // the desktop's schedule file could not be written (it stays pending
                         // while the game runs, and the file keeps what it held before)
    ScheduleUnreadable,  // the desktop's schedule file was damaged and has been set aside
};
const char* FailureName(NotificationsFailure failure);

// One reminder as the game hands it over.
struct LocalNotification {
    int identifier = 0;
    std::string title;
    std::string message;
    std::int64_t delaySeconds = 0;  // from the moment it is scheduled

    bool operator==(const LocalNotification&) const = default;
};

class Notifications : public Service {
public:
    static constexpr std::int64_t kLongestDelaySeconds = 366LL * 24 * 60 * 60;
    static constexpr std::size_t kMostPending = 64;

    explicit Notifications(engine::Engine& engine) : Service(engine, "notifications") {}

    // A fresh identifier: 1, 2, 3... in the order asked.
    int NextIdentifier() { return ++identifiers_; }
    // Hands `notification` over to be shown after its delay. Nothing is kept on failure
    // (except for NotSaved, see above).
    NotificationsFailure Schedule(const LocalNotification& notification) {
        if (notification.delaySeconds < 0 || notification.delaySeconds > kLongestDelaySeconds)
            return NotificationsFailure::DelayOutOfRange;
        return Add(notification);
    }
    // Drops every pending reminder of the game.
    void CancelAll() { RemoveAll(); }

    // A reminder fell due while the game runs: its identifier.
    Event<int> onNotificationDelivered;

protected:
    virtual NotificationsFailure Add(const LocalNotification& notification) = 0;
    virtual void RemoveAll() = 0;
    // What a player is shown of a reminder that fell due while the game runs (main loop).
    virtual void Present(const std::string& /*text*/) {}
    // Any thread: reminder `identifier` fell due; `text` is what is shown of it.
    void AnswerDelivered(int identifier, std::string text) { Answer("delivered", identifier, std::move(text)); }
    void Receive(const platform::Answer& answer) override;
    // Puts `item` (anything with an `identifier`) into `pending`, in place of one with the
    // same identifier, or at the end while there is room.
    template <class T>
    static NotificationsFailure AddPending(std::vector<T>& pending, T item) {
        auto same = std::find_if(pending.begin(), pending.end(),
                                 [&](const T& p) { return p.identifier == item.identifier; });
        if (same != pending.end()) {
            *same = std::move(item);
            return NotificationsFailure::None;
        }
        if (pending.size() >= kMostPending) return NotificationsFailure::TooManyPending;
        pending.push_back(std::move(item));
        return NotificationsFailure::None;
    }

private:
    int identifiers_ = 0;
};

}  // namespace platform
