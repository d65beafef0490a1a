#include "engine/time/TimeZone.h"

#include <ctime>

namespace engine {

TimeZone TimeZone::System() {
    // localtime_r reads the zone only once per process unless asked to look again.
    tzset();
    return TimeZone(Kind::System, 0);
}

int TimeZone::OffsetMinutesAt(DateTime utc) const {
    if (kind_ == Kind::Fixed) return offsetMinutes_;
    const std::time_t t = std::chrono::floor<std::chrono::seconds>(utc).time_since_epoch().count();
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return 0;
    return static_cast<int>(local.tm_gmtoff / 60);
}

DateTime TimeZone::ToUtc(DateTime local) const {
    if (kind_ == Kind::Fixed) return local - std::chrono::minutes{offsetMinutes_};
    // The offsets in force a day either side: no zone changes its offset twice within two
    // days, and no offset is a day long, so these are the one or two offsets that can apply.
    using std::chrono::hours, std::chrono::minutes;
    const int before = OffsetMinutesAt(local - hours{24});
    const int after = OffsetMinutesAt(local + hours{24});
    const DateTime readBefore = local - minutes{before};
    const DateTime readAfter = local - minutes{after};
    const bool beforeHolds = OffsetMinutesAt(readBefore) == before;
    const bool afterHolds = OffsetMinutesAt(readAfter) == after;
    if (beforeHolds && afterHolds) return readBefore < readAfter ? readBefore : readAfter;
    if (afterHolds) return readAfter;
    return readBefore;  // holds, or the reading falls in a gap
}

}  // namespace engine
