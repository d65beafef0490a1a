/*
 * Carries the C++ notification calls to the browser's Notification API through small scripts
 * embedded with EM_JS. What they share lives on Module: the flag that the prompt was tried, and
 * flonkitNotify, which the show, arm and disarm scripts read without a check, so their C++ callers
 * run the prepare script first. An armed timer shows its text through the same function as a
 * direct call. The player's answer to the prompt comes back later through an exported C function,
 * which only logs it.
 */
#include "platform/notifications/PageNotifications.h"

#include <emscripten.h>

#include "engine/log/Log.h"

namespace {

// clang-format off
EM_JS(int, flonkit_notify_ask, (), {
  if (typeof Notification !== "function" || Notification.permission !== "default") return 0;
  if (Module.flonkitNotifyAsked) return 0;
  Module.flonkitNotifyAsked = true;
  try {
    Promise.resolve(Notification.requestPermission()).then(function(answer) {
      _flonkit_notify_answered(answer === "granted" ? 1 : 0);
    }, function() { _flonkit_notify_answered(0); });
  } catch (e) {
    return 0;
  }
  return 1;
});

// The page's own part, made once: "title: message" shown as the browser shows it, its text as
// its tag (so showing it again replaces it), and the armed timers by identifier.
EM_JS(void, flonkit_notify_prepare, (), {
  if (Module.flonkitNotify) return;
  Module.flonkitNotify = {
    timers: {},
    show: function(text) {
      if (typeof Notification !== "function" || Notification.permission !== "granted") return false;
      // Splits at the first separator: "Gift: ready: now" gives the title "Gift" and the body
      // "ready: now".
      var split = text.indexOf(": ");
      try {
        new Notification(split < 0 ? text : text.slice(0, split), { body: split < 0 ? "" : text.slice(split + 2), tag: text });
        return true;
      } catch (e) {
        return false;
      }
    }
  };
});

EM_JS(int, flonkit_notify_show, (const char* textPointer), {
  return Module.flonkitNotify.show(UTF8ToString(textPointer)) ? 1 : 0;
});

// The old timer goes before the delay is checked, so arming again with too long a delay leaves
// none. setTimeout holds its delay in a signed 32-bit number, hence the limit. The text is copied
// now, as the pointer need not outlive the call.
EM_JS(void, flonkit_notify_arm, (int identifier, const char* textPointer, double inMs), {
  var timers = Module.flonkitNotify.timers;
  if (timers[identifier] !== undefined) clearTimeout(timers[identifier]);
  delete timers[identifier];
  if (typeof Notification !== "function" || typeof setTimeout !== "function" || inMs > 2147483647) return;
  var text = UTF8ToString(textPointer);
  timers[identifier] = setTimeout(function() {
    delete timers[identifier];
    // Visibility is judged when the timer fires, not when it was armed.
    if (typeof document === "object" && document && document.hidden) Module.flonkitNotify.show(text);
  }, Math.max(0, inMs));
});

EM_JS(void, flonkit_notify_disarm, (), {
  var timers = Module.flonkitNotify.timers;
  Object.keys(timers).forEach(function(k) { clearTimeout(timers[k]); });
  Module.flonkitNotify.timers = {};
});
// clang-format on

}  // namespace

// C linkage and KEEPALIVE keep the plain name that the prompt's script calls.
extern "C" EMSCRIPTEN_KEEPALIVE void flonkit_notify_answered(int granted) {
    engine::Log().info("notifications: the player {} the browser's notifications; reminders are {}",
                       granted ? "allowed" : "did not allow", granted ? "shown by the browser" : "toasts");
}

namespace platform {

void AskForPageNotifications() {
    if (flonkit_notify_ask()) engine::Log().info("notifications: asking the player for the browser's notifications");
}

bool ShowPageNotification(const std::string& text) {
    flonkit_notify_prepare();
    return flonkit_notify_show(text.c_str()) == 1;
}

void ArmPageNotification(int identifier, const std::string& text, std::chrono::milliseconds in) {
    flonkit_notify_prepare();
    flonkit_notify_arm(identifier, text.c_str(), static_cast<double>(in.count()));
}

void DisarmPageNotifications() {
    flonkit_notify_prepare();
    flonkit_notify_disarm();
}

}  // namespace platform
