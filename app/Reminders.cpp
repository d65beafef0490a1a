#include "app/Reminders.h"

#include <cstdio>

#include "engine/time/Clock.h"
#include "platform/notifications/DesktopNotifications.h"

namespace flonkit {

int ListReminders(const std::filesystem::path& dataDir) {
    const std::filesystem::path path = dataDir / platform::ScheduleFile::kName;
    const platform::ScheduleFile file = platform::ScheduleFile::Read(path);
    if (file.failure != platform::NotificationsFailure::None) {
        std::fprintf(stderr, "flonkit: the reminders in %s cannot be read: %s\n", path.string().c_str(),
                     file.why.c_str());
        return 1;
    }
    const engine::SystemClock clock;
    std::fputs(platform::DescribePending(file.pending, clock.UtcNow(), clock.Zone()).c_str(), stdout);
    return 0;
}

}  // namespace flonkit
