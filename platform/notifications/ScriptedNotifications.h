// The notification service for tests and replays: notes every request the game makes, with the
// frame it was made in, keeps the pending reminders as a device would, and lets one fall due
// only when the test says so (the game hears of it at the start of the next frame). Time never
// makes a reminder fall due here, so a replay gives the game the recorded answers instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/notifications/Notifications.h"

namespace platform {

class ScriptedNotifications final : public Notifications {
public:
    explicit ScriptedNotifications(engine::Engine& engine) : Notifications(engine) {}

    struct Request {
        enum class Kind { Schedule, CancelAll };
        Kind kind;
        std::int64_t frame;
        LocalNotification notification;  // Schedule only
    };
    std::vector<Request> requests;
    std::vector<LocalNotification> pending;  // what the device holds now, in the order scheduled
    std::vector<std::string> presented;      // what was shown of the reminders that fell due

    // Reminder `identifier` falls due while the game runs; false when it is not pending.
    bool FallDue(int identifier) {
        for (auto p = pending.begin(); p != pending.end(); ++p) {
            if (p->identifier != identifier) continue;
            AnswerDelivered(identifier, p->message);
            pending.erase(p);
            return true;
        }
        return false;
    }

protected:
    NotificationsFailure Add(const LocalNotification& notification) override {
        requests.push_back({Request::Kind::Schedule, GetEngine().GetTime().FrameCount(), notification});
        return AddPending(pending, notification);
    }
    void RemoveAll() override {
        requests.push_back({Request::Kind::CancelAll, GetEngine().GetTime().FrameCount(), {}});
        pending.clear();
    }
    void Present(const std::string& text) override { presented.push_back(text); }
};

}  // namespace platform
