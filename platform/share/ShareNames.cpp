// What a share is named and what its text file holds, the same in every build.
#include <cstdio>

#include "engine/time/DateText.h"
#include "platform/share/DesktopShare.h"

namespace platform {

std::string DesktopShare::FileStem(engine::DateTime utc, int count) {
    engine::CivilTime t = engine::ToCivil(utc);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02u%02uT%02d%02d%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return "share-" + std::string(stamp) + "-" + std::to_string(count);
}

std::string DesktopShare::MessageText(const std::string& caption, const std::string& message) {
    std::string text = caption;
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text + '\n' + message;
}

}  // namespace platform
