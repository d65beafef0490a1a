// The calendar clock the game reads in a session. Within a frame it shows one reading, taken
// the first time the frame asks, so everything a frame does sees one "now". Live, it reads a
// source clock (the system's in a window, the headless driver's manual one) and notes each
// reading for the recording; in a replay it shows the recorded readings at their frames, in the
// recorded time zone, so the game is given exactly the times it was given before.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/Replay.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"

namespace flonkit {

class SessionClock final : public engine::Clock {
public:
    // Live: `source` is read once a frame. Neither is owned; both outlive the clock's use.
    void ReadFrom(const engine::Clock& source) { source_ = &source; }
    // Replay: the recorded readings and zone stand in for a source.
    void ReplayFrom(const std::vector<Recording::Reading>& readings, engine::TimeZone zone);
    // The frame counter of the engine that reads this clock.
    void CountFramesWith(const engine::Time& time) { time_ = &time; }

    engine::DateTime UtcNow() const override;
    const engine::TimeZone& Zone() const override { return replaying_ || !source_ ? zone_ : source_->Zone(); }

    // Live readings, as they are taken. Starting to note them also notes the reading this frame
    // already shows (the services may read the clock before the recording starts).
    void NoteReadings(std::function<void(const Recording::Reading&)> note);

    // The name a recording keeps the zone of `clock` under ("fixed:60", "Europe/Berlin"), and
    // the zone such a name stands for. The system's zone is named by TZ, or by /etc/localtime's
    // link into the zone database; a zone with no name is kept as its offset now.
    static std::string ZoneName(const engine::Clock& clock);
    static engine::TimeZone ZoneNamed(const std::string& name);

private:
    std::function<void(const Recording::Reading&)> onReading;
    const engine::Clock* source_ = nullptr;
    const engine::Time* time_ = nullptr;
    bool replaying_ = false;
    std::vector<Recording::Reading> readings_;
    engine::TimeZone zone_ = engine::TimeZone::Utc();
    mutable std::size_t next_ = 0;  // replay: the first reading not yet reached
    mutable std::int64_t frame_ = -1;
    mutable engine::DateTime reading_{};
};

}  // namespace flonkit
