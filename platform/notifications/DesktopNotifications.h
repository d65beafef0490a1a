// The desktop's local notifications. The pending reminders are kept in the data directory, in
// reminders.json (their identifiers, titles, messages and due times in UTC), so that they
// outlast the game as a phone's would; the file is replaced whole, through a rename, at the end
// of any frame that changed the schedule, so a killed game leaves the old schedule or the new
// one, never half of one. While the game runs, a reminder whose time has come is taken off the
// schedule and shown as a toast (through the hook the application connects to the pop-up
// service); reminders whose time came while the game was closed are dropped at start-up, as a
// phone would have shown them then. "Now" is the engine's clock, so a test moves it by hand.
// `flonkit --reminders` lists the file with DescribePending. The web build shows a reminder as
// the browser's notification instead of a toast once the player allows them (asked at the first
// reminder scheduled), and one that falls due while the tab is hidden at its time as well
// (platform/notifications/PageNotifications.h).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/time/DateTime.h"
#include "engine/time/TimeZone.h"
#include "platform/notifications/Notifications.h"

namespace platform {

struct DesktopNotificationsConfig {
    std::filesystem::path directory;  // where reminders.json lives; empty: kept in memory only
    bool toasts = true;               // a reminder that falls due while the game runs is a toast
};

// A reminder as the desktop keeps it.
struct PendingNotification {
    int identifier = 0;
    std::string title;
    std::string message;
    engine::DateTime dueUtc;

    bool operator==(const PendingNotification&) const = default;
};

// The schedule file: what it holds, or why it could not be read. A missing file is an empty
// schedule; anything that is not a schedule the game wrote is ScheduleUnreadable.
struct ScheduleFile {
    static constexpr const char* kName = "reminders.json";

    NotificationsFailure failure = NotificationsFailure::None;
    std::string why;  // ScheduleUnreadable: what was wrong, for the log
    std::vector<PendingNotification> pending;

    static ScheduleFile Read(const std::filesystem::path& file);
    // Writes FILE.partial, flushes it to the disk and renames it onto `file`; NotSaved when any
    // step fails (`file` then holds what it held before).
    static NotificationsFailure Write(const std::filesystem::path& file, const std::vector<PendingNotification>& pending);
};

// The text of a UTC instant in the schedule file, "2026-10-23T17:00:00.250Z", and back.
std::string FormatUtc(engine::DateTime utc);
std::optional<engine::DateTime> ParseUtc(std::string_view text);

// What `flonkit --reminders` prints: the reminders still ahead of `nowUtc`, soonest first, each
// with its local time by `zone`'s rules at that instant (to the whole second, rounded up) and
// its title and message; or a line saying none is pending.
std::string DescribePending(const std::vector<PendingNotification>& pending, engine::DateTime nowUtc,
                            const engine::TimeZone& zone);

class DesktopNotifications final : public Notifications {
public:
    // Reads the schedule the last session left (see OpenStatus).
    DesktopNotifications(engine::Engine& engine, DesktopNotificationsConfig config);
    // Saves a schedule changed in the last frame.
    ~DesktopNotifications() override;

    // How the saved schedule was read: None (also for none at all) or ScheduleUnreadable.
    NotificationsFailure OpenStatus() const { return openStatus_; }
    const std::vector<PendingNotification>& Pending() const { return pending_; }
    std::filesystem::path File() const;
    // The last save's outcome (None before any).
    NotificationsFailure SaveStatus() const { return saveStatus_; }

    // Shows a toast; the application connects it to the pop-up service. Unset: only logged.
    std::function<void(const std::string& text)> showToast;

    // The reminders whose time has come fall due.
    void BeginFrame() override;
    // A changed schedule goes to the file.
    void EndOfFrame() override;

protected:
    NotificationsFailure Add(const LocalNotification& notification) override;
    void RemoveAll() override;
    void Present(const std::string& text) override;

private:
    void Save();

    DesktopNotificationsConfig config_;
    std::vector<PendingNotification> pending_;
    NotificationsFailure openStatus_ = NotificationsFailure::None;
    NotificationsFailure saveStatus_ = NotificationsFailure::None;
    bool changed_ = false;
    double nextLook_ = 0;  // unscaled seconds of the next look for reminders due
};

}  // namespace platform
