// The one source of calendar time. Game code asks this clock for "now", never the system:
// the desktop build uses SystemClock, tests and the headless driver a ManualClock they set.
#pragma once

#include "engine/time/DateTime.h"

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime UtcNow() const = 0;
    // Offset of local time from UTC, in minutes, at this moment.
    virtual int UtcOffsetMinutes() const = 0;
    // The local clock reading (UTC shifted by the zone's offset).
    DateTime LocalNow() const { return UtcNow() + std::chrono::minutes{UtcOffsetMinutes()}; }
};

// Reads the operating system's clock and time zone.
class SystemClock final : public Clock {
public:
    DateTime UtcNow() const override;
    int UtcOffsetMinutes() const override;
};

// A clock that shows what it is told; Advance moves it on.
class ManualClock final : public Clock {
public:
    explicit ManualClock(DateTime utc = MakeDate(2026, 1, 1), int offsetMinutes = 0)
        : utc_(utc), offsetMinutes_(offsetMinutes) {}
    DateTime UtcNow() const override { return utc_; }
    int UtcOffsetMinutes() const override { return offsetMinutes_; }
    void Set(DateTime utc, int offsetMinutes) {
        utc_ = utc;
        offsetMinutes_ = offsetMinutes;
    }
    void Advance(std::chrono::milliseconds by) { utc_ += by; }

private:
    DateTime utc_;
    int offsetMinutes_;
};

}  // namespace engine
