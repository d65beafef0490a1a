// Reminders shown by the browser, for the web build's local notifications: the browser's own
// notifications, once the player has allowed them; the desktop has none (every call does nothing
// and ShowPageNotification says false, so its reminders stay toasts). A page cannot show anything
// once it is closed, so only reminders that fall due while it is open are shown; one due while
// its tab is hidden (when the game's frames stand still) is shown by a timer of the page's at its
// time, and the game hears of it when its frames run again. A reminder's text is
// "title: message"; the same text shown twice replaces itself rather than showing twice.
#pragma once

#include <chrono>
#include <string>

namespace platform {

// Main loop. Asks the player, once a launch, whether the game may show notifications (the
// browser's prompt), when nobody has said yet.
void AskForPageNotifications();
// Main loop. Shows `text` as a notification of the browser's: false when there is no browser,
// or no leave to.
bool ShowPageNotification(const std::string& text);
// Main loop. Shows `text` in `in` from now if the tab is hidden then (a visible tab's game shows
// it itself); arming `identifier` again replaces its timer. Delays beyond the browser's timers'
// reach (24 days) are left to the game.
void ArmPageNotification(int identifier, const std::string& text, std::chrono::milliseconds in);
// Main loop. Drops every armed timer.
void DisarmPageNotifications();

}  // namespace platform
