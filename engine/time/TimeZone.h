// Local time by a time zone's rules: the offset from UTC at a given instant, and conversions
// between UTC and local wall-clock readings. Two forms: a fixed offset (tests, headless runs,
// replays) and the system's zone, whose rules come from the C library (the TZ variable
// honoured, /etc/localtime without it, UTC without either). Reading the clock is Clock's job.
#pragma once

#include "engine/time/DateTime.h"

namespace engine {

class TimeZone {
public:
    // A zone whose offset never changes (minutes east of UTC).
    static TimeZone Fixed(int offsetMinutes) { return TimeZone(Kind::Fixed, offsetMinutes); }
    static TimeZone Utc() { return Fixed(0); }
    // The system's zone as the TZ variable names it now: it is re-read here (tzset), so a test
    // that sets TZ first gets that zone's rules. Later changes of TZ need a new System().
    static TimeZone System();

    bool IsFixed() const { return kind_ == Kind::Fixed; }

    // Minutes east of UTC in effect at the instant `utc` (summer time included).
    int OffsetMinutesAt(DateTime utc) const;
    // The wall-clock reading at the instant `utc`.
    DateTime ToLocal(DateTime utc) const { return utc + std::chrono::minutes{OffsetMinutesAt(utc)}; }
    // The instant at which the wall clock reads `local`. A reading the clock shows twice (the
    // hour repeated when summer time ends) gives the earlier instant; a reading it skips (the
    // hour lost when summer time begins) is read with the offset before the change, so 02:30
    // in a zone that jumps from 02:00 to 03:00 gives the instant the clock shows 03:30.
    DateTime ToUtc(DateTime local) const;

private:
    enum class Kind : unsigned char { Fixed, System };
    TimeZone(Kind kind, int offsetMinutes) : kind_(kind), offsetMinutes_(offsetMinutes) {}

    Kind kind_;
    int offsetMinutes_;  // Fixed only
};

}  // namespace engine
