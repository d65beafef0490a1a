// The one source of calendar time. Game code asks this clock for "now", never the system:
// the desktop build uses SystemClock, tests and the headless driver a ManualClock they set.
// Each clock has a time zone, which turns its UTC readings into local ones and back.
#pragma once

#include "engine/time/DateTime.h"
#include "engine/time/TimeZone.h"

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime UtcNow() const = 0;
    // The zone whose rules give this clock's local time.
    virtual const TimeZone& Zone() const = 0;
    // Offset of local time from UTC, in minutes, at this moment.
    int UtcOffsetMinutes() const { return Zone().OffsetMinutesAt(UtcNow()); }
    // The local clock reading (UTC shifted by the offset the zone has now).
    DateTime LocalNow() const { return Zone().ToLocal(UtcNow()); }
};

// Reads the operating system's clock and, through the C library, its time zone (TZ honoured,
// as it was when the clock was made).
class SystemClock final : public Clock {
public:
    SystemClock() : zone_(TimeZone::System()) {}
    DateTime UtcNow() const override;
    const TimeZone& Zone() const override { return zone_; }

private:
    TimeZone zone_;
};

// A clock that shows what it is told; Advance moves it on. Its zone is a fixed offset unless
// it is given another (a test can hand it the system's rules for a TZ it has set).
class ManualClock final : public Clock {
public:
    explicit ManualClock(DateTime utc = MakeDate(2026, 1, 1), int offsetMinutes = 0)
        : utc_(utc), zone_(TimeZone::Fixed(offsetMinutes)) {}
    ManualClock(DateTime utc, TimeZone zone) : utc_(utc), zone_(zone) {}
    DateTime UtcNow() const override { return utc_; }
    const TimeZone& Zone() const override { return zone_; }
    void Set(DateTime utc, int offsetMinutes) {
        utc_ = utc;
        zone_ = TimeZone::Fixed(offsetMinutes);
    }
    void Set(DateTime utc) { utc_ = utc; }
    void SetZone(TimeZone zone) { zone_ = zone; }
    void Advance(std::chrono::milliseconds by) { utc_ += by; }

private:
    DateTime utc_;
    TimeZone zone_;
};

}  // namespace engine
