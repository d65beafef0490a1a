#include "platform/notifications/PageNotifications.h"

// The desktop has no page: its reminders are the game's own toasts.
namespace platform {

void AskForPageNotifications() {}
bool ShowPageNotification(const std::string& /*text*/) { return false; }
void ArmPageNotification(int /*identifier*/, const std::string& /*text*/, std::chrono::milliseconds /*in*/) {}
void DisarmPageNotifications() {}

}  // namespace platform
